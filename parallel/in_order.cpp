#include "parallel/in_order.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>

#include <bmpfx/parallel/threads.h>

#include "parallel/pool_state.h"
#include "parallel/progress.h"

namespace bmpfx {
namespace {

// Part 0 uses the items in order; every other part takes the next item not
// yet taken and makes it once its slot's last item has been used. Items are
// taken in order, so the one the user waits for is always being made. While
// it waits, the user makes the next item itself when that item's slot is
// free, so no thread idles while there is making to do.
struct Line {
    int items;
    int slots;
    MakeTask make;
    UseTask use;
    void* context;
    std::unique_ptr<std::atomic<int>[]> made;  // per slot: 1 + the last item made in it
    std::atomic<int> used{0};                  // items used; INT_MAX once stopped
    std::atomic<int> taken{0};                 // items taken for making
    bool stopped = false;                      // written by part 0 alone

    std::atomic<int>& Made(int item) { return made[static_cast<std::size_t>(item % slots)]; }
    void MakeItem(int item) {
        make(context, item, item % slots);
        Publish(Made(item), item + 1);
    }
    // Takes and makes the next item if its slot is free now.
    bool MakeOneFree() {
        int item = taken.load(std::memory_order_relaxed);
        while (item < items && used.load(std::memory_order_acquire) >= item - slots + 1) {
            if (taken.compare_exchange_weak(item, item + 1, std::memory_order_relaxed)) {
                MakeItem(item);
                return true;
            }
        }
        return false;
    }
    void Use() {
        for (int item = 0; item < items; ++item) {
            const std::atomic<int>& ready = Made(item);
            while (ready.load(std::memory_order_acquire) < item + 1) {
                if (!MakeOneFree()) WaitUntil(ready, item + 1);
            }
            if (!use(context, item, item % slots)) {
                stopped = true;
                Publish(used, INT_MAX);
                return;
            }
            Publish(used, item + 1);
        }
    }
    void Make() {
        for (;;) {
            const int item = taken.fetch_add(1, std::memory_order_relaxed);
            if (item >= items) return;
            WaitUntil(used, item - slots + 1);
            if (used.load(std::memory_order_acquire) == INT_MAX) return;
            MakeItem(item);
        }
    }
};

}  // namespace

bool RunMakeAndUse(int items, int slots, MakeTask make, UseTask use, void* context) {
    const int threads = ThreadCount();
    if (items > 1 && slots > 1 && threads > 1) {
        const std::shared_ptr<ThreadPool> pool = AcquirePool(threads);
        Line line{items, std::min(slots, items), make, use, context, nullptr};
        if (pool && pool->Size() > 1) {
            line.made.reset(new (std::nothrow)
                                std::atomic<int>[static_cast<std::size_t>(line.slots)]);
        }
        if (line.made) {
            for (int s = 0; s < line.slots; ++s)
                line.made[static_cast<std::size_t>(s)].store(0, std::memory_order_relaxed);
            const bool ran = pool->TryRun(
                pool->Size(), 1,
                [](void* job, std::int64_t begin, std::int64_t end) {
                    auto* line = static_cast<Line*>(job);
                    for (std::int64_t part = begin; part < end; ++part) {
                        if (part == 0) {
                            line->Use();
                        } else {
                            line->Make();
                        }
                    }
                },
                &line);
            if (ran) return !line.stopped;
        }
    }
    for (int item = 0; item < items; ++item) {
        make(context, item, 0);
        if (!use(context, item, 0)) return false;
    }
    return true;
}

}  // namespace bmpfx
