#include "parallel/in_order.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>

#include <bmpfx/parallel/threads.h>

#include "parallel/pool_state.h"
#include "support/ordered_ring.h"

namespace bmpfx {
namespace {

// Part 0 uses the items in order; every other part takes the next item not
// yet taken and makes it once its slot's last item has been used. Items are
// taken in order, so the one the user waits for is always being made. While
// it waits, the user makes the next item itself when that item's slot is
// free, so no thread idles while there is making to do.
struct Line {
    MakeTask make;
    UseTask use;
    void* context;
    OrderedRing ring;
    bool stopped = false;  // written by part 0 alone

    void MakeItem(int item) {
        make(context, item, ring.Slot(item));
        ring.Filled(item);
    }
    // Takes and makes the next item if its slot is free now.
    bool MakeOneFree() {
        int item = 0;
        if (!ring.TryClaim(item, [this](int next) { return ring.Free(next); })) return false;
        MakeItem(item);
        return true;
    }
    void Use() {
        for (int item = 0; item < ring.Items(); ++item) {
            while (!ring.Full(item)) {
                if (!MakeOneFree()) ring.WaitFull(item);
            }
            if (!use(context, item, ring.Slot(item))) {
                stopped = true;
                ring.Stop();
                return;
            }
            ring.Emptied(item);
        }
    }
    void Make() {
        for (;;) {
            const int item = ring.Claim();
            if (item >= ring.Items()) return;
            ring.WaitFree(item);
            if (ring.Stopped()) return;
            MakeItem(item);
        }
    }
};

}  // namespace

bool RunMakeAndUse(int items, int slots, MakeTask make, UseTask use, void* context) {
    const int threads = ThreadCount();
    if (items > 1 && slots > 1 && threads > 1) {
        const std::shared_ptr<ThreadPool> pool = AcquirePool(threads);
        Line line{make, use, context, OrderedRing(items, std::min(slots, items))};
        if (pool && pool->Size() > 1 && line.ring.Valid()) {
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
