// Progress counters shared between threads: a value that only grows, waited
// on by some threads and advanced by others. Private to the toolkit.
#pragma once

#include <atomic>

namespace bmpfx {

// Waits until `value`, which only grows, reaches `wanted`.
inline void WaitUntil(const std::atomic<int>& value, int wanted) {
    for (int seen = value.load(std::memory_order_acquire); seen < wanted;
         seen = value.load(std::memory_order_acquire)) {
        value.wait(seen, std::memory_order_acquire);
    }
}

// Sets `value` to `next` and wakes the threads waiting on it.
inline void Publish(std::atomic<int>& value, int next) {
    value.store(next, std::memory_order_release);
    value.notify_all();
}

}  // namespace bmpfx
