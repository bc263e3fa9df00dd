#include "support/value_wait.h"

namespace bmpfx {

// glibc's std::atomic::wait sleeps on a futex, which loses no wake-up.
void WaitWhileEqual(const std::atomic<int>& value, int seen) {
    value.wait(seen, std::memory_order_acquire);
}

void WakeAllWaiters(std::atomic<int>& value) {
    value.notify_all();
}

}  // namespace bmpfx
