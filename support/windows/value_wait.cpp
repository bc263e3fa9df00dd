#include "support/value_wait.h"

#include <windows.h>

namespace bmpfx {

// WaitOnAddress compares and sleeps as one step against WakeByAddressAll.
void WaitWhileEqual(const std::atomic<int>& value, int seen) {
    static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
    WaitOnAddress(const_cast<std::atomic<int>*>(&value), &seen, sizeof seen, INFINITE);
}

void WakeAllWaiters(std::atomic<int>& value) {
    WakeByAddressAll(&value);
}

}  // namespace bmpfx
