#include "support/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace bmpfx {

std::FILE* OpenStream(const char* path, const char* mode) {
    return std::fopen(path, mode);
}

int OpenReadOnly(const char* path) {
    return ::open(path, O_RDONLY | O_CLOEXEC);
}

void CloseDescriptor(int fd) {
    ::close(fd);
}

std::int64_t ReadSome(int fd, void* to, std::size_t bytes) {
    for (;;) {
        const ssize_t got = ::read(fd, to, bytes);
        if (got >= 0 || errno != EINTR) return got;
    }
}

std::int64_t ReadAt(int fd, void* to, std::size_t bytes, std::uint64_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fd, to, bytes, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR) return got;
    }
}

std::int64_t CurrentOffset(int fd) {
    return ::lseek(fd, 0, SEEK_CUR);
}

bool SeekTo(int fd, std::uint64_t offset) {
    const auto to = static_cast<off_t>(offset);
    return ::lseek(fd, to, SEEK_SET) == to;
}

bool DescribeFile(int fd, FileKind& kind) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    kind.regular = S_ISREG(st.st_mode);
    kind.folder = S_ISDIR(st.st_mode);
    kind.size = kind.regular && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return true;
}

}  // namespace bmpfx
