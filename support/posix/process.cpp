#include "support/process.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

namespace bmpfx {

long CurrentProcessId() {
    return static_cast<long>(::getpid());
}

void OnFork(void (*before)(), void (*inParent)(), void (*inChild)()) {
    pthread_atfork(before, inParent, inChild);
}

void WithSignalsBlocked(void (*start)(void* context), void* context) {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    start(context);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace bmpfx
