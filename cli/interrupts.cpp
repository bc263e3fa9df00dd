#include "cli/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace bmpfx::cli {
namespace {

// The program's signal state: read by the handler, so only lock-free atomics.
std::atomic<const char*> gTemporaryFile{nullptr};
std::array<std::atomic<pid_t>, 256> gChildren{};
std::atomic<bool> gHolding{false};
std::atomic<int> gHeldSignal{0};

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

// Everything here is safe inside a signal handler.
void EndWith(int signal) {
    if (const char* path = gTemporaryFile.exchange(nullptr)) ::unlink(path);
    for (std::atomic<pid_t>& child : gChildren) {
        const pid_t pid = child.load();
        if (pid > 0) ::kill(pid, signal);
    }
    ::signal(signal, SIG_DFL);
    // Inside the handler the signal is blocked and arrives as it returns;
    // elsewhere it ends the process here.
    ::raise(signal);
}

// An export that cannot read its input ends the process with exit().
void RemoveTemporaryFileAtExit() {
    if (const char* path = gTemporaryFile.exchange(nullptr)) ::unlink(path);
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
    std::atexit(RemoveTemporaryFileAtExit);
}

void RegisterTemporaryFile(const char* path) {
    gTemporaryFile.store(path);
}

void ForgetTemporaryFile() {
    gTemporaryFile.store(nullptr);
}

bool RegisterChild(pid_t pid) {
    for (std::atomic<pid_t>& child : gChildren) {
        pid_t empty = 0;
        if (child.compare_exchange_strong(empty, pid)) return true;
    }
    return false;
}

void ForgetChild(pid_t pid) {
    for (std::atomic<pid_t>& child : gChildren) {
        pid_t expected = pid;
        if (child.compare_exchange_strong(expected, 0)) return;
    }
}

HoldTerminationSignals::HoldTerminationSignals() {
    gHolding.store(true);
}

HoldTerminationSignals::~HoldTerminationSignals() {
    gHolding.store(false);
    if (const int signal = gHeldSignal.exchange(0)) EndWith(signal);
}

}  // namespace bmpfx::cli
