#include "parallel/wavefront.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

#include <bmpfx/parallel/threads.h>

#include "parallel/pool_state.h"
#include "support/value_wait.h"

namespace bmpfx {
namespace {

// Positions a line works through at a time: long enough that publishing costs
// nothing beside the filtering, short enough that the next line starts soon
// after.
constexpr int kStretch = 128;
// Lines a thread takes at a time. Neighbouring lines often share cache lines
// (two columns of one row do), so each thread works through a band of them
// and threads meet only at the band edges.
constexpr int kBandLines = 16;
// Below this many pixels in all, waking threads costs more than it saves.
constexpr std::int64_t kMinParallelWork = std::int64_t{1} << 16;

struct Wave {
    int lines;
    int length;
    int reach;
    StretchTask task;
    void* context;
    // How far each line has got: every position below the value is final.
    std::atomic<int>* done;

    // The end of what a line may work on, given its predecessor's progress.
    int Limit(int predecessor) const {
        return predecessor >= length ? length : std::max(0, predecessor - reach);
    }

    // Lines [first, last), each a stretch at a time in turn, so that a line
    // follows the one before it a short distance behind and the band moves
    // down (or across) the image together. Only the band's first line waits
    // for another thread; only its last line is waited for.
    void RunBand(int first, int last) const {
        while (done[last - 1].load(std::memory_order_relaxed) < length) {
            bool moved = false;
            int outside = length;
            for (int line = first; line < last; ++line) {
                const int from = done[line].load(std::memory_order_relaxed);
                if (from >= length) continue;
                int limit = length;
                if (line > 0) {
                    const int before = done[line - 1].load(std::memory_order_acquire);
                    if (line == first) outside = before;
                    limit = Limit(before);
                }
                const int to = std::min(limit, from + kStretch);
                if (to <= from) continue;
                task(context, line, from, to);
                done[line].store(to, std::memory_order_release);
                if (line == last - 1) WakeAllWaiters(done[line]);
                moved = true;
            }
            // Every line has caught up with the one before it: the band waits
            // for the thread ahead of it.
            if (!moved) WaitWhileEqual(done[first - 1], outside);
        }
    }
};

void RunInOrder(int lines, int length, StretchTask task, void* context) {
    for (int line = 0; line < lines; ++line)
        task(context, line, 0, length);
}

// Bands [begin, end) of the wave, one after another.
void RunBands(void* job, std::int64_t begin, std::int64_t end) {
    const Wave& wave = *static_cast<const Wave*>(job);
    for (std::int64_t band = begin; band < end; ++band) {
        const int first = static_cast<int>(band) * kBandLines;
        wave.RunBand(first, std::min(wave.lines, first + kBandLines));
    }
}

}  // namespace

void RunWave(int lines, int length, int reach, StretchTask task, void* context) {
    if (lines <= 0 || length <= 0) return;
    const std::unique_ptr<std::atomic<int>[]> done(
        new (std::nothrow) std::atomic<int>[static_cast<std::size_t>(lines)]);
    if (!done) {
        RunInOrder(lines, length, task, context);
        return;
    }
    for (int line = 0; line < lines; ++line)
        done[line].store(0, std::memory_order_relaxed);
    Wave wave{lines, length, std::max(reach, 0), task, context, done.get()};
    const std::int64_t bands = (lines + kBandLines - 1) / kBandLines;
    // Bands are handed out in increasing order: a band waits only for the band
    // before it, which a running thread already holds, so the wave always moves.
    // On one thread the bands run in turn, which keeps a band's few lines in
    // the cache where whole lines one after another would not.
    const int threads = ThreadCount();
    if (threads > 1 && bands > 1 && static_cast<std::int64_t>(lines) * length >= kMinParallelWork) {
        const std::shared_ptr<ThreadPool> pool = AcquirePool(threads);
        if (pool && pool->Size() > 1 && pool->TryRun(bands, 1, RunBands, &wave)) return;
    }
    RunBands(&wave, 0, bands);
}

}  // namespace bmpfx
