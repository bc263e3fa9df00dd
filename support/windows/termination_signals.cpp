#include "support/termination_signals.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "support/windows/console_events.h"
#include "support/windows/wide_text.h"
#include "termination_registry.h"

namespace bmpfx {
namespace {

// The program's signal state, with the registry's. Console events come on a
// thread of their own.
std::atomic<bool> gHolding{false};
std::atomic<bool> gHeld{false};

// How long the children have to end by themselves after their Ctrl-Break.
constexpr DWORD kChildrenGraceMs = 5000;

// Files are opened with delete sharing: one still being written goes when
// its last handle closes, as the process ends.
void RemoveTemporaryFiles() {
    RemoveRegisteredFiles([](const char* path) {
        if (const auto wide = WideFromUtf8(path)) DeleteFileW(wide->c_str());
    });
}

// Each child runs in a process group of its own and takes a Ctrl-Break as this
// process takes the event; one that cannot be reached so is ended outright.
void EndChildren() {
    std::vector<HANDLE> waiting;
    ForEachRegisteredChild(
        [](ChildId child, void* context) {
            const auto id = static_cast<DWORD>(child);
            const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
            if (process == nullptr) return;
            if (GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, id) == 0) {
                TerminateProcess(process, STATUS_CONTROL_C_EXIT);
            }
            static_cast<std::vector<HANDLE>*>(context)->push_back(process);
        },
        &waiting);
    const DWORD deadline = GetTickCount() + kChildrenGraceMs;
    for (const HANDLE process : waiting) {
        const DWORD now = GetTickCount();
        const DWORD left = static_cast<LONG>(deadline - now) > 0 ? deadline - now : 0;
        if (WaitForSingleObject(process, left) != WAIT_OBJECT_0) {
            TerminateProcess(process, STATUS_CONTROL_C_EXIT);
        }
        CloseHandle(process);
    }
}

[[noreturn]] void EndWith() {
    RemoveTemporaryFiles();
    EndChildren();
    // At once, as a signal ends a process: the other threads run no further.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    std::abort();
}

}  // namespace

int __stdcall OnConsoleEvent(unsigned long event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            break;
        default:
            return FALSE;
    }
    if (gHolding.load()) {
        gHeld.store(true);
        return TRUE;
    }
    EndWith();
}

void HandleTerminationSignals() {
    // A Ctrl-C that whoever started us ignores stays ignored (a process
    // group of its own); Ctrl-Break still comes.
    SetConsoleCtrlHandler([](DWORD event) -> BOOL { return OnConsoleEvent(event); }, TRUE);
    // An export that cannot load its input ends the process with exit().
    std::atexit(RemoveTemporaryFiles);
}

// Windows has no SIGPIPE: the caller reports the write error.
void EndAsBrokenPipe() {}

HoldTerminationSignals::HoldTerminationSignals() {
    gHolding.store(true);
}

HoldTerminationSignals::~HoldTerminationSignals() {
    gHolding.store(false);
    if (gHeld.exchange(false)) EndWith();
}

}  // namespace bmpfx
