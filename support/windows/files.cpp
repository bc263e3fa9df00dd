/*
 * Implements the toolkit's file calls on Windows over C runtime descriptors. Paths come in UTF-8
 * and are widened for CreateFileW, whose handle is wrapped in a descriptor so _read, _write,
 * _lseeki64 and _fdopen can use it. Positioned reads and writes reach back to the handle with
 * _get_osfhandle and take their offset from an OVERLAPPED rather than from the current seek
 * position. Failures set errno, translated from GetLastError() by ErrnoOf.
 */
#include "support/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "support/windows/wide_text.h"
#include "windows/errno_of.h"

namespace bmpfx {
namespace {

// Opens `path` as CreateFileW does, as a descriptor of the C runtime. Every
// sharing is allowed, deleting included, so that a Ctrl-C can remove a
// temporary file that is still being written.
int OpenDescriptor(const char* path, DWORD access, DWORD disposition, int flags) {
    // A path that is not valid UTF-8 cannot name a file, so it is reported as ENOENT.
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) {
        errno = ENOENT;
        return -1;
    }
    const HANDLE handle = CreateFileW(
        wide->c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return -1;
    }
    // On success the descriptor owns the handle and closing it closes the handle; on failure the
    // handle is still held here, so it is closed.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

}  // namespace

std::FILE* OpenStream(const char* path, const char* mode) {
    const std::string_view how(mode);
    // Only a mode beginning with 'w' writes, creating or truncating the file; any other mode opens
    // an existing file for reading, always in binary.
    const bool writing = how.starts_with('w');
    const int fd = writing ? OpenDescriptor(path, GENERIC_WRITE, CREATE_ALWAYS, 0)
                           : OpenDescriptor(path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY);
    if (fd < 0) return nullptr;
    std::FILE* const stream = _fdopen(fd, writing ? "wb" : "rb");
    // A descriptor that no stream took would leak its handle, so it is closed here.
    if (stream == nullptr) _close(fd);
    return stream;
}

std::FILE* StreamOver(int fd, const char* mode) {
    return _fdopen(fd, mode);
}

int DescriptorOf(std::FILE* stream) {
    return _fileno(stream);
}

int OpenReadOnly(const char* path) {
    // A folder opens too, as on Linux, for the caller to refuse it by its kind.
    return OpenDescriptor(path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY);
}

int OpenWriteOnly(const char* path) {
    return OpenDescriptor(path, GENERIC_WRITE, OPEN_EXISTING, 0);
}

int CloseDescriptor(int fd) {
    // Returns 0 or the errno value itself rather than -1, so a caller can report the reason at
    // once.
    return _close(fd) == 0 ? 0 : errno;
}

bool WriteAll(int fd, const void* from, std::size_t bytes) {
    const auto* at = static_cast<const unsigned char*>(from);
    while (bytes > 0) {
        // Writes go in pieces of at most 2^30 bytes, since _write takes an unsigned count and
        // returns an int; a short write loops for the rest.
        const auto piece = static_cast<unsigned>(std::min<std::size_t>(bytes, 1u << 30));
        const int written = _write(fd, at, piece);
        if (written < 0) return false;
        at += written;
        bytes -= static_cast<std::size_t>(written);
    }
    return true;
}

bool WriteAllAt(int fd, const void* from, std::size_t bytes, std::uint64_t offset) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    const auto* at = static_cast<const unsigned char*>(from);
    while (bytes > 0) {
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(offset);
        where.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes, 1u << 30));
        DWORD written = 0;
        if (WriteFile(handle, at, piece, &written, &where) == 0) {
            errno = ErrnoOf(GetLastError());
            return false;
        }
        // A successful write of zero bytes would loop forever, so it is reported as EIO.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        at += written;
        bytes -= written;
        offset += written;
    }
    return true;
}

std::int64_t ReadSome(int fd, void* to, std::size_t bytes) {
    // The count is capped at INT_MAX because _read returns an int; a caller wanting more calls
    // again.
    return _read(fd, to, static_cast<unsigned>(std::min<std::size_t>(bytes, INT_MAX)));
}

std::int64_t ReadAt(int fd, void* to, std::size_t bytes, std::uint64_t offset) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // One call reads at most 2^30 bytes and may return fewer; the caller loops for the rest.
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes, 1u << 30));
    if (ReadFile(handle, to, wanted, &got, &at) == 0) {
        const DWORD error = GetLastError();
        // A read at or past the end is reported by this error; it returns 0 bytes, as an
        // end-of-file read does elsewhere.
        if (error == ERROR_HANDLE_EOF) return 0;
        errno = ErrnoOf(error);
        return -1;
    }
    return got;
}

std::int64_t CurrentOffset(int fd) {
    return _lseeki64(fd, 0, SEEK_CUR);
}

bool SeekTo(int fd, std::uint64_t offset) {
    const auto to = static_cast<__int64>(offset);
    // Succeeds only when the new position equals the offset asked for.
    return _lseeki64(fd, to, SEEK_SET) == to;
}

bool DescribeFile(int fd, FileKind& kind) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    // kind is reset first, so the early return below leaves it in its default state.
    kind = FileKind{};
    // Consoles, pipes and devices are neither files nor folders.
    if (GetFileType(handle) != FILE_TYPE_DISK) return true;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) == 0) {
        errno = ErrnoOf(GetLastError());
        return false;
    }
    kind.folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    kind.regular = !kind.folder;
    if (kind.regular) {
        // Size is filled only for regular files and is joined from two 32-bit halves: high 1 and
        // low 0 give 4 GiB.
        kind.size = std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
    }
    return true;
}

// Volume serial number and file index together name one file, so two paths reaching the same file
// through a link or another spelling give equal identities.
std::optional<FileIdentity> IdentityOf(const char* path) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) return std::nullopt;
    // Links are followed; a folder opens too, with backup semantics.
    const HANDLE handle =
        CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    // The handle is closed before the result is checked, so it is released on both paths.
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return FileIdentity{
        information.dwVolumeSerialNumber,
        std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow};
}

// Zero access is enough to read attributes; a path that cannot be opened, a device or a folder all
// count as not a regular file.
bool RegularFileAt(const char* path) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) return false;
    // Opened, so that links are followed; a folder opens with backup semantics.
    const HANDLE handle =
        CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool regular = GetFileType(handle) == FILE_TYPE_DISK &&
                         GetFileInformationByHandle(handle, &information) != 0 &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(handle);
    return regular;
}

}  // namespace bmpfx
