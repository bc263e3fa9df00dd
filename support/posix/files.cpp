/*
 * POSIX wrappers over descriptors and streams that the toolkit's file code calls: opening with
 * close-on-exec, reading and writing that retry after EINTR, offsets, and queries of a file's kind
 * and identity. The write helpers loop over short writes until every byte is out. The read helpers
 * return what one call gave, or -1 with errno set.
 */
#include "support/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace bmpfx {

std::FILE* OpenStream(const char* path, const char* mode) {
    if (std::string_view(mode) != "wb") return std::fopen(path, mode);
    // Truncating a file that is empty already is left out: ext4 takes a file
    // truncated to nothing for one being replaced and writes it all back to
    // the disk when it is closed, which costs milliseconds for a fresh file
    // (the program's temporary OUT) that replaces nothing.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    // errno from open is left for the caller.
    if (fd < 0) return nullptr;
    struct stat status {};
    // Only a non-empty regular file is truncated. A pipe or device opened for writing is left as
    // it is.
    if (::fstat(fd, &status) != 0 ||
        (S_ISREG(status.st_mode) && status.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
        // errno is saved because close may overwrite it before the caller reads it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    // On success the stream owns fd, and closing the stream closes it.
    std::FILE* const stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
}

std::FILE* StreamOver(int fd, const char* mode) {
    return ::fdopen(fd, mode);
}

int DescriptorOf(std::FILE* stream) {
    return ::fileno(stream);
}

int OpenReadOnly(const char* path) {
    return ::open(path, O_RDONLY | O_CLOEXEC);
}

int OpenWriteOnly(const char* path) {
    return ::open(path, O_WRONLY | O_CLOEXEC);
}

// Returns 0 or the errno value, as Descriptor::Close expects.
int CloseDescriptor(int fd) {
    return ::close(fd) == 0 ? 0 : errno;
}

bool WriteAll(int fd, const void* from, std::size_t bytes) {
    const auto* at = static_cast<const unsigned char*>(from);
    while (bytes > 0) {
        // write may take fewer bytes than asked. The rest goes out in the next turn.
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

bool WriteAllAt(int fd, const void* from, std::size_t bytes, std::uint64_t offset) {
    const auto* at = static_cast<const unsigned char*>(from);
    while (bytes > 0) {
        // pwrite leaves the file offset alone, so the offset for the next piece is advanced here.
        const ssize_t written = ::pwrite(fd, at, bytes, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += written;
        bytes -= static_cast<std::size_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

std::int64_t ReadSome(int fd, void* to, std::size_t bytes) {
    for (;;) {
        const ssize_t got = ::read(fd, to, bytes);
        // One call's count, possibly fewer bytes than asked; 0 means end of file.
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
    // True only when lseek lands exactly on the requested offset.
    return ::lseek(fd, to, SEEK_SET) == to;
}

bool DescribeFile(int fd, FileKind& kind) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    kind.regular = S_ISREG(st.st_mode);
    kind.folder = S_ISDIR(st.st_mode);
    // size is 0 for anything that is not a regular file, and for an empty one.
    kind.size = kind.regular && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return true;
}

std::optional<FileIdentity> IdentityOf(const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0) return std::nullopt;
    // stat follows links, so two paths naming one file give equal device and inode pairs.
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

bool RegularFileAt(const char* path) {
    struct stat st {};
    // A symbolic link to a regular file counts too, since stat follows it.
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace bmpfx
