#include "tone/column_draws.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include <bmpfx/canvas/color.h>
#include <bmpfx/parallel/threads.h>

#include "parallel/for_each_range.h"
#include "parallel/pool_state.h"
#include "support/large_buffer.h"
#include "support/ordered_ring.h"
#include "support/value_wait.h"

namespace bmpfx {
namespace {

// Strips held at once: the drawing thread is the slow one, and a few strips
// drawn ahead keep it from waiting on the others.
constexpr int kMaxSlots = 4;

// Strip k of a canvas cut into strips of `columns` columns.
struct StripPlan {
    int width = 0;
    int height = 0;
    int columns = 1;

    int Count() const { return (width + columns - 1) / columns; }
    int Width(int k) const { return std::min(columns, width - k * columns); }
    std::size_t Pixels(int k) const {
        return static_cast<std::size_t>(Width(k)) * static_cast<std::size_t>(height);
    }
    // The draws a slot holds: those of a strip of full width.
    std::size_t SlotPixels() const {
        return static_cast<std::size_t>(columns) * static_cast<std::size_t>(height);
    }
};

StripPlan PlanStrips(int width, int height) {
    const auto h = static_cast<std::size_t>(height);
    const int columns = static_cast<int>(std::max<std::size_t>(
        1, std::min<std::size_t>(kStripPixels / h, static_cast<std::size_t>(width))));
    return StripPlan{width, height, columns};
}

// Room for the draws of `slots` strips, or nothing when the heap has none.
// The bytes are not cleared: every draw is written before it is read.
struct DrawMemory {
    std::unique_ptr<unsigned char[]> bytes;
    Rgba* draws = nullptr;

    static DrawMemory Make(std::size_t pixels, bool large) {
        DrawMemory memory;
        const std::size_t used = pixels * sizeof(Rgba);
        const std::size_t capacity = large ? LargeCapacityBytes(used) : used;
        memory.bytes.reset(new (std::nothrow) unsigned char[capacity]);
        if (!memory.bytes) return memory;
        if (large) PrefaultLargeRange(memory.bytes.get(), used, capacity, RunSplit);
        memory.draws = std::launder(reinterpret_cast<Rgba*>(memory.bytes.get()));
        return memory;
    }
};

// One thread draws strip after strip, without handing the turn on, while the
// others apply the strips drawn. Strip k takes slot k mod slots once strip
// k - slots has been applied from it. When the drawer finds its next slot
// still held, it applies a drawn strip itself, so the job finishes even if
// the pool runs its parts one after another on one thread.
//
// With a prepare step, the part after the drawer's runs it first, and no
// strip is applied until it has succeeded; the drawer meanwhile fills every
// slot and then waits. If it fails, every slot is let go so the drawer wakes
// and stops.
struct Pipeline {
    enum : int { kPending = 0, kReady = 1, kFailed = 2 };

    StripPlan plan;
    Rgba* memory;
    std::size_t slotPixels;
    StripTask task;
    void* context;
    OrderedRing ring;
    PrepareTask prepare = nullptr;
    void* prepareContext = nullptr;
    std::atomic<int> state{kReady};

    Rgba* Slot(int k) const { return memory + static_cast<std::size_t>(ring.Slot(k)) * slotPixels; }
    bool Ready() const { return state.load(std::memory_order_acquire) == kReady; }
    bool Failed() const { return state.load(std::memory_order_acquire) == kFailed; }

    void ApplyStrip(int k) {
        task(context, ColumnStrip{k * plan.columns, plan.Width(k), 0, plan.height, Slot(k)});
        ring.Emptied(k);
    }
    // Applies a strip drawn and not yet taken, if there is one.
    bool ApplyOneDrawn() {
        if (!Ready()) return false;
        int k = 0;
        if (!ring.TryClaim(k, [this](int next) { return ring.Full(next); })) return false;
        ApplyStrip(k);
        return true;
    }
    void Draw() {
        for (int k = 0; k < plan.Count(); ++k) {
            while (!ring.Free(k)) {
                if (!ApplyOneDrawn()) ring.WaitFree(k);
            }
            if (Failed()) return;
            DrawColors(Slot(k), plan.Pixels(k));
            ring.Filled(k);
        }
        while (ApplyOneDrawn()) {
        }
    }
    void Prepare() {
        const bool ok = prepare(prepareContext);
        state.store(ok ? kReady : kFailed, std::memory_order_release);
        WakeAllWaiters(state);
        if (!ok) ring.Stop();
    }
    void Apply() {
        for (int seen = state.load(std::memory_order_acquire); seen == kPending;
             seen = state.load(std::memory_order_acquire)) {
            WaitWhileEqual(state, seen);
        }
        if (Failed()) return;
        for (;;) {
            const int k = ring.Claim();
            if (k >= plan.Count()) return;
            ring.WaitFull(k);
            ApplyStrip(k);
        }
    }
    // Part 0, which the pool runs on the calling thread, draws; the next part prepares, if there is
    // anything to prepare; every part but the first applies.
    void RunPart(std::int64_t part) {
        if (part == 0) {
            Draw();
            return;
        }
        if (part == 1 && prepare != nullptr) Prepare();
        Apply();
    }
};

void RunInOrder(const StripPlan& plan, Rgba* draws, StripTask task, void* context) {
    for (int k = 0; k < plan.Count(); ++k) {
        DrawColors(draws, plan.Pixels(k));
        task(context, ColumnStrip{k * plan.columns, plan.Width(k), 0, plan.height, draws});
    }
}

// Without a heap: each column in segments, drawn and applied one after another.
void RunInSegments(int width, int height, StripTask task, void* context) {
    std::array<Rgba, kSegmentPixels> segment;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; y += kSegmentPixels) {
            const int rows = std::min(kSegmentPixels, height - y);
            DrawColors(segment.data(), static_cast<std::size_t>(rows));
            task(context, ColumnStrip{x, 1, y, rows, segment.data()});
        }
    }
}

// Runs the pipeline over the pool; false, with nothing run, when the pool is
// busy or has a single thread.
bool RunPipeline(Pipeline& pipeline, const std::shared_ptr<ThreadPool>& pool) {
    if (!pool || pool->Size() == 1 || !pipeline.ring.Valid()) return false;
    return pool->TryRun(
        pool->Size(), 1,
        [](void* job, std::int64_t begin, std::int64_t end) {
            for (std::int64_t part = begin; part < end; ++part)
                static_cast<Pipeline*>(job)->RunPart(part);
        },
        &pipeline);
}

}  // namespace

void DrawColors(Rgba* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = RandomColor();
}

void RunColumnStrips(int width, int height, StripTask task, void* context) {
    if (width < 1 || height < 1) return;
    const StripPlan plan = PlanStrips(width, height);
    const std::size_t slotPixels = plan.SlotPixels();

    const int threads = ThreadCount();
    int slots = threads > 1 ? std::min(plan.Count(), kMaxSlots) : 1;
    DrawMemory memory;
    if (slots > 1) {
        memory = DrawMemory::Make(static_cast<std::size_t>(slots) * slotPixels, false);
        if (!memory.draws) slots = 1;
    }
    if (slots == 1) memory = DrawMemory::Make(slotPixels, false);
    if (!memory.draws) {
        RunInSegments(width, height, task, context);
        return;
    }
    if (slots > 1) {
        Pipeline pipeline{plan, memory.draws, slotPixels,
                          task, context,      OrderedRing(plan.Count(), slots)};
        if (RunPipeline(pipeline, AcquirePool(threads))) return;
    }
    RunInOrder(plan, memory.draws, task, context);
}

bool RunColumnStripsAhead(int width, int height, std::size_t aheadBytes, PrepareTask prepare,
                          void* prepareContext, StripTask task, void* context) {
    const int threads = ThreadCount();
    const StripPlan plan = width >= 1 && height >= 1 ? PlanStrips(width, height) : StripPlan{};
    // An image of a single strip has nothing to draw ahead of.
    if (threads > 1 && plan.Count() > 1) {
        const std::size_t slotPixels = plan.SlotPixels();
        const int slots = static_cast<int>(std::clamp<std::size_t>(
            aheadBytes / (slotPixels * sizeof(Rgba)), 2, static_cast<std::size_t>(plan.Count())));
        const std::shared_ptr<ThreadPool> pool = AcquirePool(threads);
        const DrawMemory memory =
            pool ? DrawMemory::Make(static_cast<std::size_t>(slots) * slotPixels, true)
                 : DrawMemory{};
        if (memory.draws) {
            Pipeline pipeline{plan, memory.draws, slotPixels,
                              task, context,      OrderedRing(plan.Count(), slots)};
            pipeline.prepare = prepare;
            pipeline.prepareContext = prepareContext;
            pipeline.state.store(Pipeline::kPending, std::memory_order_relaxed);
            if (RunPipeline(pipeline, pool)) return !pipeline.Failed();
        }
    }
    if (!prepare(prepareContext)) return false;
    RunColumnStrips(width, height, task, context);
    return true;
}

}  // namespace bmpfx
