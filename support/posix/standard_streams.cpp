/*
 * Small terminal and stdio helpers, plus a scoped redirection of standard output onto standard
 * error.
 */
#include "support/standard_streams.h"

#include <stdio_ext.h>
#include <unistd.h>

namespace bmpfx {

bool IsTerminal(int fd) {
    return ::isatty(fd) != 0;
}

void DiscardUnwritten(std::FILE* stream) {
    __fpurge(stream);
}

StandardOutputToError::StandardOutputToError() : saved_(::dup(STDOUT_FILENO)) {
    // If dup fails, nothing is redirected, and the destructor then only flushes.
    if (saved_ >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

StandardOutputToError::~StandardOutputToError() {
    std::fflush(stdout);
    if (saved_ < 0) return;
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
}

}  // namespace bmpfx
