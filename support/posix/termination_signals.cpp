#include "support/termination_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "termination_registry.h"

namespace bmpfx {
namespace {

// The program's signal state (with the registry's): read by the handler, so
// only lock-free atomics.
std::atomic<bool> gHolding{false};
std::atomic<int> gHeldSignal{0};

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

void RemoveTemporaryFiles() {
    RemoveRegisteredFiles([](const char* path) { ::unlink(path); });
}

// Everything here is safe inside a signal handler.
void EndWith(int signal) {
    RemoveTemporaryFiles();
    ForEachRegisteredChild(
        [](ChildId child, void* context) {
            ::kill(static_cast<pid_t>(child), *static_cast<const int*>(context));
        },
        &signal);
    ::signal(signal, SIG_DFL);
    // Inside the handler the signal is blocked and arrives as it returns;
    // elsewhere it ends the process here.
    ::raise(signal);
}

void OnTerminationSignal(int signal) {
    const int savedErrno = errno;
    if (gHolding.load()) {
        gHeldSignal.store(signal);
    } else {
        EndWith(signal);
    }
    errno = savedErrno;
}

}  // namespace

void HandleTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : kSignals) {
        // A signal ignored by whoever started us stays ignored (nohup).
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
    ::signal(SIGPIPE, SIG_IGN);
    // Past the file size limit (ulimit -f) a write fails with EFBIG, "file
    // too large", and the temporary file is removed, rather than the process
    // dying of SIGXFSZ and leaving it.
    ::signal(SIGXFSZ, SIG_IGN);
    // An export that cannot load its input ends the process with exit().
    std::atexit(RemoveTemporaryFiles);
}

void EndAsBrokenPipe() {
    ::signal(SIGPIPE, SIG_DFL);
    ::raise(SIGPIPE);
}

HoldTerminationSignals::HoldTerminationSignals() {
    gHolding.store(true);
}

HoldTerminationSignals::~HoldTerminationSignals() {
    gHolding.store(false);
    if (const int signal = gHeldSignal.exchange(0)) EndWith(signal);
}

}  // namespace bmpfx
