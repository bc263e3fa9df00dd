#include "support/standard_streams.h"

#include <io.h>
#include <windows.h>

namespace bmpfx {

// A console, not just any character device: the null device is one too.
bool IsTerminal(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The C runtime has no way to drop a stream's buffer. What it holds was
// already refused once, the error is reported, and the stream's last flush at
// exit fails as quietly.
void DiscardUnwritten(std::FILE*) {}

StandardOutputToError::StandardOutputToError() : saved_(_dup(1)) {
    std::fflush(stdout);
    if (saved_ >= 0) _dup2(2, 1);
}

StandardOutputToError::~StandardOutputToError() {
    std::fflush(stdout);
    if (saved_ < 0) return;
    _dup2(saved_, 1);
    _close(saved_);
}

}  // namespace bmpfx
