#include "support/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace bmpfx {

std::FILE* OpenStream(const char* path, const char* mode) {
    return std::fopen(path, mode);
}

std::FILE* StreamOver(int fd, const char* mode) {
    return ::fdopen(fd, mode);
}

int OpenReadOnly(const char* path) {
    return ::open(path, O_RDONLY | O_CLOEXEC);
}

int OpenWriteOnly(const char* path) {
    return ::open(path, O_WRONLY | O_CLOEXEC);
}

int CloseDescriptor(int fd) {
    return ::close(fd) == 0 ? 0 : errno;
}

bool WriteAll(int fd, const void* from, std::size_t bytes) {
    const auto* at = static_cast<const unsigned char*>(from);
    while (bytes > 0) {
        const ssize_t written = ::write(fd, at, bytes);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += written;
        bytes -= static_cast<std::size_t>(written);
    }
    return true;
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

std::optional<FileIdentity> IdentityOf(const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

bool NameTaken(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0;
}

}  // namespace bmpfx
