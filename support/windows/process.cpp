#include "support/process.h"

#include <windows.h>

namespace bmpfx {

long CurrentProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

// Windows has no fork.
void OnFork(void (*)(), void (*)(), void (*)()) {}

// Console events come on a thread of their own, never on the pool's.
void WithSignalsBlocked(void (*start)(void* context), void* context) {
    start(context);
}

}  // namespace bmpfx
