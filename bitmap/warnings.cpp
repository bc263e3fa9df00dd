#include <atomic>

#include <bmpfx/bitmap/warnings.h>

namespace bmpfx {
namespace {
// On from load. Atomic so that threads may flip and read it without a race.
std::atomic<bool> warningsEnabled{true};
}  // namespace

void EnableWarnings() {
    warningsEnabled.store(true, std::memory_order_relaxed);
}
void DisableWarnings() {
    warningsEnabled.store(false, std::memory_order_relaxed);
}
bool WarningsEnabled() {
    return warningsEnabled.load(std::memory_order_relaxed);
}

}  // namespace bmpfx
