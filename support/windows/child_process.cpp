/*
 * Windows side of child processes. StartChild launches a program with a given environment; its
 * standard input and output go to NUL, and its standard error goes to a pipe whose read end comes
 * back as a C descriptor. ReadToEndAndClose drains that descriptor. Each started process handle
 * waits in a mutex-guarded map, keyed by process id, until WaitForAnyChild reaps one and turns its
 * exit code into a ChildEnd, which DescribeSignalledEnd can word. CurrentEnvironment returns the
 * current variables as UTF-8 NAME=VALUE strings.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>

#include "support/system_error.h"
#include "support/windows/command_line.h"
#include "support/windows/error_text.h"
#include "support/windows/wide_text.h"

namespace bmpfx {
namespace {

// The handles of the children started and not yet waited for, by process id.
std::mutex gChildrenMutex;
// Each handle is owned here until WaitForAnyChild closes it and erases the entry.
std::map<ChildId, HANDLE> gChildHandles;

// NAME=VALUE strings as a Unicode environment block.
std::wstring EnvironmentBlock(const std::vector<std::string>& environment) {
    std::wstring block;
    for (const std::string& variable : environment) {
        // Variables that fail to convert, or come out empty, are dropped, since an empty string
        // followed by its null would end the block early.
        if (const auto wide = WideFromUtf8(variable.c_str()); wide && !wide->empty()) {
            block += *wide;
            block += L'\0';
        }
    }
    // The final null closes the block, so {"A=1"} becomes A=1 followed by two nulls.
    block += L'\0';
    return block;
}

// Closes a handle on scope exit, skipping null and INVALID_HANDLE_VALUE, so each early return
// closes whatever was opened so far.
struct Handle {
    HANDLE h = nullptr;
    ~Handle() {
        if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

}  // namespace

// Each child runs in a process group of its own, so that the handler passes
// a Ctrl-Break on to it alone (support/windows/termination_signals.cpp).
std::optional<std::string> StartChild(const std::vector<std::string>& args,
                                      const std::vector<std::string>& environment, Child& child) {
    // Handles created with these attributes are inheritable, so the pipe's write end and NUL can
    // become the child's standard handles.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (CreatePipe(&readEnd.h, &writeEnd.h, &inherit, 1 << 16) == 0) {
        return WindowsErrorText(GetLastError());
    }
    // The read end is made non-inheritable: only this process reads the child's standard error.
    SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);
    // NUL, opened for reading and writing, serves as both the child's standard input and its
    // standard output.
    Handle null{CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                            nullptr)};
    if (null.h == INVALID_HANDLE_VALUE) return WindowsErrorText(GetLastError());

    std::wstring line = CommandLineOf(args);
    // args.at(0) throws std::out_of_range when args is empty; a name that fails to convert becomes
    // an empty program name.
    const std::wstring program = WideFromUtf8(args.at(0).c_str()).value_or(std::wstring());
    std::wstring block = EnvironmentBlock(environment);

    // Only the three standard handles are inherited.
    HANDLE inherited[3] = {null.h, null.h, writeEnd.h};
    SIZE_T size = 0;
    // This first call only reports how many bytes the attribute list needs, so its result is not
    // checked.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributeBytes(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBytes.data());
    if (InitializeProcThreadAttributeList(attributes, 1, 0, &size) == 0 ||
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                  sizeof inherited, nullptr, nullptr) == 0) {
        return WindowsErrorText(GetLastError());
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = null.h;
    startup.StartupInfo.hStdOutput = null.h;
    startup.StartupInfo.hStdError = writeEnd.h;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION process{};
    // The wide block needs CREATE_UNICODE_ENVIRONMENT, and the handle list reaches the call only
    // through EXTENDED_STARTUPINFO_PRESENT.
    const BOOL started = CreateProcessW(
        program.c_str(), line.data(), nullptr, nullptr, TRUE,
        CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT,
        block.data(), nullptr, &startup.StartupInfo, &process);
    // The error is captured before DeleteProcThreadAttributeList, which could replace the last
    // error.
    const DWORD error = GetLastError();
    DeleteProcThreadAttributeList(attributes);
    if (started == 0) return WindowsErrorText(error);
    // The thread handle is not needed; the process handle is kept for waiting.
    CloseHandle(process.hThread);
    // Wraps the pipe's read end in a C descriptor. If no descriptor is free, the child is ended
    // and EMFILE's text is returned.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(readEnd.h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        return SystemErrorText(EMFILE);
    }
    readEnd.h = nullptr;  // the descriptor owns it
    {
        const std::lock_guard<std::mutex> lock(gChildrenMutex);
        // Listing the child here lets WaitForAnyChild find it.
        gChildHandles.emplace(static_cast<ChildId>(process.dwProcessId), process.hProcess);
    }
    child = Child{static_cast<ChildId>(process.dwProcessId), fd};
    return std::nullopt;
}

// Reads until end of file or an error, which both end the loop the same way, then closes the
// descriptor; the text holds whatever arrived.
std::string ReadToEndAndClose(int fd) {
    std::string text;
    char buffer[4096];
    while (true) {
        const int got = _read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    _close(fd);
    return text;
}

// Returns false when no children are listed or a wait fails; otherwise it reaps exactly one child
// and fills end.
bool WaitForAnyChild(ChildEnd& end) {
    for (;;) {
        std::vector<std::pair<ChildId, HANDLE>> children;
        {
            const std::lock_guard<std::mutex> lock(gChildrenMutex);
            // The map is copied, so the lock is not held during the wait.
            children.assign(gChildHandles.begin(), gChildHandles.end());
        }
        if (children.empty()) return false;
        // WaitForMultipleObjects takes at most 64 handles: more are waited
        // for in turns.
        const bool turns = children.size() > MAXIMUM_WAIT_OBJECTS;
        // With 70 children, handles 0 to 63 and then 64 to 69 are each waited on for 50 ms in
        // turn, and the outer loop copies the map again after the last batch.
        for (std::size_t first = 0; first < children.size(); first += MAXIMUM_WAIT_OBJECTS) {
            const std::size_t count =
                std::min<std::size_t>(MAXIMUM_WAIT_OBJECTS, children.size() - first);
            std::vector<HANDLE> handles;
            for (std::size_t i = first; i < first + count; ++i)
                handles.push_back(children[i].second);
            const DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(count), handles.data(),
                                                      FALSE, turns ? 50 : INFINITE);
            // A result past the last index is a timeout or a failure: a timeout moves to the next
            // batch, and anything else gives up.
            if (woke >= WAIT_OBJECT_0 + count) {
                if (woke == WAIT_TIMEOUT) continue;
                return false;
            }
            // The wait index counts within this batch, so first is added back to find the child.
            const auto& [id, process] = children[first + (woke - WAIT_OBJECT_0)];
            DWORD code = 0;
            GetExitCodeProcess(process, &code);
            // The handle is closed and the entry erased, so each child is reaped once.
            CloseHandle(process);
            {
                const std::lock_guard<std::mutex> lock(gChildrenMutex);
                gChildHandles.erase(id);
            }
            end.id = id;
            // Codes of the NTSTATUS kind (0xC000013A for Ctrl-C, 0xC0000005
            // for an access violation) are ends by the system, as signals are.
            end.signalled = code >= 0xC0000000u && code != 0xFFFFFFFFu;
            // 0xC000013A is kept whole as a signalled end; a normal code such as 0x101 keeps only
            // its low byte, giving 1, and 0xFFFFFFFF counts as normal, giving 255.
            end.code = end.signalled ? static_cast<int>(code) : static_cast<int>(code & 0xFF);
            return true;
        }
    }
}

std::string DescribeSignalledEnd(const ChildEnd& end) {
    char status[16];
    // The status prints as eight uppercase hex digits, for example 0xC0000005.
    std::snprintf(status, sizeof status, "0x%08X", static_cast<unsigned>(end.code));
    return std::string("ended with status ") + status;
}

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> variables;
    // The block is a run of null-terminated strings ended by an empty one, where the loop stops.
    wchar_t* const block = GetEnvironmentStringsW();
    if (block == nullptr) return variables;
    for (const wchar_t* variable = block; *variable != L'\0';
         variable += std::wcslen(variable) + 1) {
        // Entries that fail to convert to UTF-8 are skipped.
        if (auto utf8 = Utf8FromWide(variable)) variables.push_back(std::move(*utf8));
    }
    FreeEnvironmentStringsW(block);
    return variables;
}

}  // namespace bmpfx
