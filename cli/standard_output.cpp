#include "standard_output.h"

#include <cerrno>
#include <cstdio>

#include "exit_codes.h"
#include "support/standard_streams.h"
#include "support/system_error.h"
#include "support/termination_signals.h"
#include "usage.h"

namespace bmpfx::cli {

std::optional<int> CheckTextOutput() {
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return std::nullopt;
    const int error = errno;
    if (error == EPIPE) {
        // The program ignores SIGPIPE so that an image's reader that leaves
        // gives a message; text ends as any filter's does.
        EndAsBrokenPipe();
    }
    // Reported once: what is left unwritten is dropped.
    DiscardUnwritten(stdout);
    std::clearerr(stdout);
    return WriteError("-", error != 0 ? SystemErrorText(error) : "write error");
}

int FinishTextOutput(int exitCode) {
    return CheckTextOutput().value_or(exitCode);
}

}  // namespace bmpfx::cli
