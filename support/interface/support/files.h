// Files as the operating system opens and reads them. Names are UTF-8 on
// every system (Windows opens them by their UTF-16 form); descriptors are not
// inherited by child programs; a read interrupted by a signal is retried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace bmpfx {

// std::fopen with a mode of "rb" or "wb"; nullptr, with errno, on failure.
// "wb" empties a file that holds anything, as std::fopen does.
std::FILE* OpenStream(const char* path, const char* mode);
// A stream over an open descriptor, which it then owns and closes; nullptr,
// with errno, on failure.
std::FILE* StreamOver(int fd, const char* mode);

// The descriptor a stream reads or writes through.
int DescriptorOf(std::FILE* stream);

// A descriptor open for reading in binary mode, or -1 with errno.
int OpenReadOnly(const char* path);
// A descriptor open for writing an existing file from its start, not
// truncated, or -1 with errno.
int OpenWriteOnly(const char* path);
// Closes the descriptor; the system's error number, or 0.
int CloseDescriptor(int fd);

// Writes all `bytes`; false, with errno, when a write fails.
bool WriteAll(int fd, const void* from, std::size_t bytes);
// Writes all `bytes` from `offset` on, as ReadAt reads: safe to call from
// several threads at once on one descriptor, each at its own offset (pwrite
// on POSIX, WriteFile at an explicit offset on Windows). False, with errno,
// when a write fails.
bool WriteAllAt(int fd, const void* from, std::size_t bytes, std::uint64_t offset);

// Reads at most `bytes` from where the descriptor stands: the count read, 0 at
// the end, -1 with errno.
std::int64_t ReadSome(int fd, void* to, std::size_t bytes);
// Reads at most `bytes` from `offset` on; where the descriptor stands
// afterwards is unspecified. Safe to call from several threads at once on one
// descriptor, each at its own offset: pread on POSIX; on Windows ReadFile at
// an explicit offset, which the system serializes on a handle opened for
// synchronous reads (as every descriptor here is).
std::int64_t ReadAt(int fd, void* to, std::size_t bytes, std::uint64_t offset);

// Where the descriptor stands, or -1 when it cannot seek.
std::int64_t CurrentOffset(int fd);
// Moves the descriptor to `offset`; false when it cannot.
bool SeekTo(int fd, std::uint64_t offset);

struct FileKind {
    bool regular = false;
    bool folder = false;
    std::uint64_t size = 0;  // of a regular file
};
// What the descriptor is open on; false, with errno, when the system cannot tell.
bool DescribeFile(int fd, FileKind& kind);

// Which file a name leads to, links followed: two names of one file (a.bmp
// and ./a.bmp, or hard links) give the same identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const char* path);

// Whether the name leads, links followed, to an existing regular file: not
// to a folder, a device or nothing (a dangling symbolic link).
bool RegularFileAt(const char* path);

}  // namespace bmpfx
