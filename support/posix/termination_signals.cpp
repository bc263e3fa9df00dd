#include "support/termination_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace bmpfx {
namespace {

// The program's signal state: read by the handler, so only lock-free atomics.
std::array<std::atomic<const char*>, 4> gTemporaryFiles{};
std::array<std::atomic<pid_t>, 256> gChildren{};
static_assert(sizeof(pid_t) <= sizeof(ChildId));
std::atomic<bool> gHolding{false};
std::atomic<int> gHeldSignal{0};

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

void RemoveTemporaryFiles() {
    for (std::atomic<const char*>& file : gTemporaryFiles) {
        if (const char* path = file.exchange(nullptr)) ::unlink(path);
    }
}

// Everything here is safe inside a signal handler.
void EndWith(int signal) {
    RemoveTemporaryFiles();
    for (std::atomic<pid_t>& child : gChildren) {
        const pid_t pid = child.load();
        if (pid > 0) ::kill(pid, signal);
    }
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
    // An export that cannot load its input ends the process with exit().
    std::atexit(RemoveTemporaryFiles);
}

bool RegisterTemporaryFile(const char* path) {
    for (std::atomic<const char*>& file : gTemporaryFiles) {
        const char* empty = nullptr;
        if (file.compare_exchange_strong(empty, path)) return true;
    }
    return false;
}

void ForgetTemporaryFile(const char* path) {
    for (std::atomic<const char*>& file : gTemporaryFiles) {
        const char* expected = path;
        if (file.compare_exchange_strong(expected, nullptr)) return;
    }
}

bool RegisterChild(ChildId id) {
    const auto pid = static_cast<pid_t>(id);
    for (std::atomic<pid_t>& child : gChildren) {
        pid_t empty = 0;
        if (child.compare_exchange_strong(empty, pid)) return true;
    }
    return false;
}

void ForgetChild(ChildId id) {
    const auto pid = static_cast<pid_t>(id);
    for (std::atomic<pid_t>& child : gChildren) {
        pid_t expected = pid;
        if (child.compare_exchange_strong(expected, 0)) return;
    }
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
