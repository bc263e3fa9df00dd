// Progress counters shared between threads: a value that only grows, waited
// on by some threads and advanced by others. Private to the toolkit.
#pragma once

#include <atomic>

#include "support/value_wait.h"

namespace bmpfx {

// Waits until `value`, which only grows, reaches `wanted`.
inline void WaitUntil(const std::atomic<int>& value, int wanted) {
    for (int seen = value.load(std::memory_order_acquire); seen < wanted;
         seen = value.load(std::memory_order_acquire)) {
        WaitWhileEqual(value, seen);
    }
}

// Raises `value` to `next` and wakes the threads waiting on it. A value that
// is already past `next` stays: a stage finished late must not take back a
// stop that let every waiter go.
inline void Publish(std::atomic<int>& value, int next) {
    int seen = value.load(std::memory_order_relaxed);
    while (seen < next && !value.compare_exchange_weak(seen, next, std::memory_order_release,
                                                       std::memory_order_relaxed)) {
    }
    WakeAllWaiters(value);
}

}  // namespace bmpfx
