#include "parallel/each_item.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

#include <bmpfx/parallel/threads.h>

#include "parallel/pool_state.h"

namespace bmpfx {
namespace {

// The items, taken one at a time by every part of the job.
struct Claims {
    ItemTask task;
    void* context;
    int items;
    std::atomic<int> next{0};
    std::atomic<bool> stopped{false};

    // Part `slot`: works the next item not yet taken until none is left.
    void Work(int slot) {
        while (!stopped.load(std::memory_order_relaxed)) {
            const int item = next.fetch_add(1, std::memory_order_relaxed);
            if (item >= items) return;
            if (!task(context, item, slot)) stopped = true;
        }
    }
};

}  // namespace

bool RunEachItem(int items, int slots, ItemTask task, void* context) {
    const int threads = ThreadCount();
    if (items > 1 && slots > 1 && threads > 1) {
        const std::shared_ptr<ThreadPool> pool = AcquirePool(threads);
        if (pool && pool->Size() > 1) {
            Claims claims{task, context, items};
            // A thread runs a part to its end before it takes another, so
            // parts that share a thread never share a slot at once either.
            const int parts = std::min({pool->Size(), slots, items});
            const bool ran = pool->TryRun(
                parts, 1,
                [](void* job, std::int64_t begin, std::int64_t end) {
                    for (std::int64_t part = begin; part < end; ++part)
                        static_cast<Claims*>(job)->Work(static_cast<int>(part));
                },
                &claims);
            if (ran) return !claims.stopped;
        }
    }
    for (int item = 0; item < items; ++item) {
        if (!task(context, item, 0)) return false;
    }
    return true;
}

}  // namespace bmpfx
