/*
 * POSIX wrappers for process facts and process-wide hooks: the process id, the executable's path
 * read from the /proc/self/exe link, fork callbacks through pthread_atfork, and running a function
 * with every blockable signal masked on the calling thread.
 */
#include "support/process.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <system_error>

namespace bmpfx {

long CurrentProcessId() {
    return static_cast<long>(::getpid());
}

// A tool that runs the program, such as a debugger, may stand behind
// /proc/self/exe itself.
std::string CurrentProgramPath(std::string& reason) {
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    // On failure the path is empty and reason gets "/proc/self/exe: " plus the system's message;
    // on success reason is left as it was.
    if (error) reason = "/proc/self/exe: " + error.message();
    return path;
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
