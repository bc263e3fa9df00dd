// A ring of buffers through which items 0, 1, 2, ... pass in two stages,
// filled and then emptied, item k in slot k mod slots. One stage runs on one
// thread in item order (a file's bands are written in order, the random
// draws are made in order); the other is taken item by item by any thread,
// several at once. The ring keeps the count of who may go on: a slot is
// filled again only once its last item has been emptied.
#pragma once

#include <atomic>
#include <climits>
#include <cstddef>
#include <memory>
#include <new>

#include "support/progress.h"

namespace bmpfx {

class OrderedRing {
  public:
    // A ring of `slots` slots for `items` items (fewer than INT_MAX / 2 -
    // slots), every slot free for its first item. Check Valid(): without
    // memory for the counters the ring is unusable and the caller runs the
    // items itself.
    OrderedRing(int items, int slots)
        : items_(items),
          slots_(slots),
          stage_(new (std::nothrow) std::atomic<int>[static_cast<std::size_t>(slots)]) {
        if (!stage_) return;
        for (int s = 0; s < slots; ++s)
            stage_[static_cast<std::size_t>(s)].store(2 * s, std::memory_order_relaxed);
    }

    bool Valid() const { return stage_ != nullptr; }
    int Items() const { return items_; }
    int Slots() const { return slots_; }
    int Slot(int item) const { return item % slots_; }

    // Item `item` may be filled: the item before it in its slot is emptied.
    bool Free(int item) const { return Stage(item).load(std::memory_order_acquire) >= 2 * item; }
    void WaitFree(int item) const { WaitUntil(Stage(item), 2 * item); }
    void Filled(int item) { Publish(Stage(item), 2 * item + 1); }

    // Item `item` may be emptied: it is filled.
    bool Full(int item) const {
        return Stage(item).load(std::memory_order_acquire) >= 2 * item + 1;
    }
    void WaitFull(int item) const { WaitUntil(Stage(item), 2 * item + 1); }
    void Emptied(int item) { Publish(Stage(item), 2 * (item + slots_)); }

    // The next item for the stage taken by any thread, in item order; at
    // least Items() once all are taken.
    int Claim() { return claimed_.fetch_add(1, std::memory_order_relaxed); }
    // Claims the next item if it is below Items() and ready(item) holds.
    template <typename Ready>
    bool TryClaim(int& item, Ready&& ready) {
        item = claimed_.load(std::memory_order_relaxed);
        while (item < items_ && ready(item)) {
            if (claimed_.compare_exchange_weak(item, item + 1, std::memory_order_relaxed))
                return true;
        }
        return false;
    }

    // Wakes every thread that waits on the ring, for good: every item is then
    // free and full, and Stopped() tells the waiters to stop.
    void Stop() {
        stopped_.store(true, std::memory_order_release);
        for (int s = 0; s < slots_; ++s)
            Publish(stage_[static_cast<std::size_t>(s)], INT_MAX);
    }
    bool Stopped() const { return stopped_.load(std::memory_order_acquire); }

  private:
    std::atomic<int>& Stage(int item) const { return stage_[static_cast<std::size_t>(Slot(item))]; }

    int items_;
    int slots_;
    // Per slot: 2k while it is free for item k, 2k + 1 once item k is in it.
    std::unique_ptr<std::atomic<int>[]> stage_;
    std::atomic<int> claimed_{0};
    std::atomic<bool> stopped_{false};
};

}  // namespace bmpfx
