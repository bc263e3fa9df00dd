// Waiting for a shared counter to change, and waking those who wait. The
// system's own primitive is used (a futex, WaitOnAddress): the MinGW-w64 C++
// library's std::atomic::wait checks the value and then sleeps on a condition
// variable without holding its lock across both, so a wake-up that comes in
// between is lost and the waiter sleeps for good. Private to the toolkit.
#pragma once

#include <atomic>

namespace bmpfx {

// Returns once `value` may no longer be `seen`; it may also return early, so
// callers check the value again.
void WaitWhileEqual(const std::atomic<int>& value, int seen);

// Wakes every thread in WaitWhileEqual on `value`.
void WakeAllWaiters(std::atomic<int>& value);

}  // namespace bmpfx
