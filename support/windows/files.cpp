#include "support/files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "support/windows/wide_text.h"

namespace bmpfx {

std::FILE* OpenStream(const char* path, const char* mode) {
    const std::optional<std::wstring> widePath = WideFromUtf8(path);
    const std::optional<std::wstring> wideMode = WideFromUtf8(mode);
    if (!widePath || !wideMode) {
        errno = ENOENT;
        return nullptr;
    }
    return _wfopen(widePath->c_str(), wideMode->c_str());
}

std::FILE* StreamOver(int fd, const char* mode) {
    return _fdopen(fd, mode);
}

int OpenReadOnly(const char* path) {
    const std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide) {
        errno = ENOENT;
        return -1;
    }
    return _wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int CloseDescriptor(int fd) {
    return _close(fd) == 0 ? 0 : errno;
}

std::int64_t ReadSome(int fd, void* to, std::size_t bytes) {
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
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes, 1u << 30));
    if (ReadFile(handle, to, wanted, &got, &at) == 0) {
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        errno = EIO;
        return -1;
    }
    return got;
}

std::int64_t CurrentOffset(int fd) {
    return _lseeki64(fd, 0, SEEK_CUR);
}

bool SeekTo(int fd, std::uint64_t offset) {
    const auto to = static_cast<__int64>(offset);
    return _lseeki64(fd, to, SEEK_SET) == to;
}

bool DescribeFile(int fd, FileKind& kind) {
    struct _stat64 st {};
    if (_fstat64(fd, &st) != 0) return false;
    kind.regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    kind.folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
    kind.size = kind.regular && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return true;
}

}  // namespace bmpfx
