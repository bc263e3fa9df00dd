/*
 * Windows forms of the toolkit's process calls: the process id, the program's own path as UTF-8,
 * and fork and signal hooks that have nothing to do here.
 */
#include "support/process.h"

#include <windows.h>

#include <vector>

#include "support/system_error.h"
#include "support/windows/wide_text.h"
#include "windows/errno_of.h"

namespace bmpfx {

long CurrentProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

std::string CurrentProgramPath(std::string& reason) {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            reason = SystemErrorText(ErrnoOf(GetLastError()));
            return {};
        }
        // A full buffer may hold a cut-off name, so it doubles from MAX_PATH (260, 520, 1040, and
        // so on) until the name fits, giving up once it reaches 1 << 16 characters.
        if (length < path.size()) break;
        if (path.size() >= 1 << 16) {
            reason = "the program's name is too long";
            return {};
        }
        path.resize(path.size() * 2);
    }
    const auto utf8 = Utf8FromWide(path.data());
    // On failure reason is set and an empty string returned.
    if (!utf8) reason = "the program's name is not valid UTF-16";
    return utf8.value_or(std::string());
}

// Windows has no fork.
void OnFork(void (*)(), void (*)(), void (*)()) {}

// Console events come on a thread of their own, never on the pool's.
void WithSignalsBlocked(void (*start)(void* context), void* context) {
    start(context);
}

}  // namespace bmpfx
