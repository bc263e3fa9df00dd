#include "support/output_file.h"

#include <io.h>
#include <windows.h>

#include <cerrno>

#include "output_file_parts.h"
#include "support/files.h"
#include "support/standard_streams.h"
#include "support/system_error.h"
#include "support/temporary_file.h"
#include "support/termination_signals.h"
#include "support/windows/wide_text.h"
#include "windows/errno_of.h"

namespace bmpfx {
namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
        // "C:name" is in the current folder of drive C.
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) + "." : ".";
    }
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::wstring Wide(const std::string& path) {
    return WideFromUtf8(path.c_str()).value_or(std::wstring());
}

// The full form of a name: ReplaceFileW takes no other.
std::wstring FullPath(const std::string& path) {
    const std::wstring wide = Wide(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return wide;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

std::string LastErrorText() {
    return SystemErrorText(ErrnoOf(GetLastError()));
}

// The file must be as long as its header says.
std::optional<std::string> CheckComplete(const std::string& path) {
    const Descriptor file(OpenReadOnly(path.c_str()));
    if (file.get() < 0) return SystemErrorText(errno);
    FileKind kind;
    if (!DescribeFile(file.get(), kind) || DeclaredSize(file.get()) != kind.size) {
        return std::string("the file could not be written completely");
    }
    return std::nullopt;
}

// Flushes the file's bytes to the disk.
std::optional<std::string> Flush(const std::string& path) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastErrorText();
    const bool flushed = FlushFileBuffers(file) != 0;
    const std::string reason = flushed ? "" : LastErrorText();
    CloseHandle(file);
    if (!flushed) return reason;
    return std::nullopt;
}

// Where an output goes.
enum class Kind {
    kStandardOutput,  // "-"
    kDevice,          // NUL, a named pipe, a console: opened and written
    kFile,            // a regular file, or one to create
};

struct Destination {
    Kind kind = Kind::kFile;
    bool exists = false;
    bool terminal = false;
};

std::optional<Destination> Resolve(const std::string& out, std::string& reason) {
    Destination d;
    if (out == "-") {
        d.kind = Kind::kStandardOutput;
        d.terminal = IsTerminal(kStandardOutput);
        return d;
    }
    const std::wstring wide = Wide(out);
    if (wide.empty()) {
        reason = SystemErrorText(ENOENT);
        return std::nullopt;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = "is a folder";
        return std::nullopt;
    }
    // Devices (NUL, CON, a pipe) are written in place; they are not files
    // that a rename could replace.
    const HANDLE probe = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        d.exists = true;
        if (GetFileType(probe) != FILE_TYPE_DISK) {
            d.kind = Kind::kDevice;
            DWORD mode = 0;
            d.terminal = GetConsoleMode(probe, &mode) != 0 || _wcsicmp(wide.c_str(), L"CON") == 0 ||
                         _wcsicmp(wide.c_str(), L"CONOUT$") == 0;
        }
        CloseHandle(probe);
    }
    return d;
}

std::optional<std::string> TerminalProblem(const std::string& out, const Destination& d) {
    if (!d.terminal) return std::nullopt;
    return TerminalReason(out);
}

// Writes through a temporary file in the temporary folder into standard
// output or a device.
std::optional<std::string> WriteThrough(const std::string& out, const Destination& d,
                                        const std::function<bool(const char* path)>& produce) {
    TemporaryFile temporary;
    const std::string name = d.kind == Kind::kStandardOutput ? "bmpfx-stdout" : NameOf(out);
    if (const int error = temporary.CreateInTemporaryFolder(name)) {
        return "cannot create a temporary file: " + SystemErrorText(error);
    }
    if (!produce(temporary.path().c_str())) {
        return std::string("the file could not be written completely");
    }
    if (auto failure = CheckComplete(temporary.path())) return failure;
    if (d.kind == Kind::kStandardOutput) return CopyInto(temporary.path(), kStandardOutput);
    const Descriptor target(OpenWriteOnly(out.c_str()));
    if (target.get() < 0) return SystemErrorText(errno);
    return CopyInto(temporary.path(), target.get());
}

// Prepares the file beside OUT (or, where its folder takes no new file, in
// the temporary folder) and puts it in OUT's place: an existing OUT is
// replaced with ReplaceFileW, which keeps its attributes and ACLs; a new one
// is moved into place. With `sync` the bytes are flushed first and the move
// is written through.
std::optional<std::string> Replace(const std::string& out, const Destination& d, bool sync,
                                   const std::function<bool(const char* path)>& produce) {
    TemporaryFile temporary;
    if (temporary.Create(FolderOf(out), NameOf(out)) != 0) {
        if (const int error = temporary.CreateInTemporaryFolder(NameOf(out))) {
            return "cannot create a temporary file: " + SystemErrorText(error);
        }
    }
    if (!produce(temporary.path().c_str())) {
        return std::string("the file could not be written completely");
    }
    if (auto failure = CheckComplete(temporary.path())) return failure;
    if (sync) {
        if (auto failure = Flush(temporary.path())) return failure;
    }
    const std::wstring from = FullPath(temporary.path());
    const std::wstring to = FullPath(out);
    const HoldTerminationSignals hold;
    bool placed = d.exists && ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    if (!placed) {
        // A new file, or one ReplaceFileW cannot take (another volume).
        DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED;
        if (sync) flags |= MOVEFILE_WRITE_THROUGH;
        placed = MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
    }
    if (!placed) return LastErrorText();
    temporary.Keep();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> OutputProblem(const std::string& out) {
    std::string reason;
    const auto destination = Resolve(out, reason);
    if (!destination) return reason;
    return TerminalProblem(out, *destination);
}

std::optional<std::string> WriteOutputFile(const std::string& out, bool sync,
                                           const std::function<bool(const char* path)>& produce) {
    std::string reason;
    const auto destination = Resolve(out, reason);
    if (!destination) return reason;
    if (auto problem = TerminalProblem(out, *destination)) return problem;
    if (destination->kind == Kind::kFile) return Replace(out, *destination, sync, produce);
    return WriteThrough(out, *destination, produce);
}

}  // namespace bmpfx
