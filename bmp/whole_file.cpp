#include "bmp/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "parallel/for_each_range.h"

namespace bmpfx {
namespace {

// Copying from the system's cache takes time on one thread: a large file is
// read in pieces side by side. True when all `size` bytes from `start` on
// arrived; the descriptor is then just past them. False for anything else,
// the descriptor back at `start`, so the plain loop reads the file and meets
// any error.
bool ReadInPieces(int fd, off_t start, std::uint8_t* to, std::size_t size) {
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    if (size < 2 * kPiece) return false;
    const auto pieces = static_cast<std::int64_t>((size + kPiece - 1) / kPiece);
    std::atomic<bool> whole{true};
    ForEachRange(pieces, kPiece, [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t piece = first; piece < last && whole.load(); ++piece) {
            std::size_t at = static_cast<std::size_t>(piece) * kPiece;
            const std::size_t end = std::min(size, at + kPiece);
            while (at < end) {
                const ssize_t got = ::pread(fd, to + at, end - at, start + static_cast<off_t>(at));
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) {
                    whole.store(false);
                    break;
                }
                at += static_cast<std::size_t>(got);
            }
        }
    });
    const off_t past = start + static_cast<off_t>(size);
    if (whole.load() && ::lseek(fd, past, SEEK_SET) == past) return true;
    ::lseek(fd, start, SEEK_SET);
    return false;
}

}  // namespace

WholeRead ReadWhole(int fd, std::uint64_t limit) {
    WholeRead read;
    // What is left of a regular file, from where the descriptor stands.
    struct stat st {};
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && start >= 0;
    const std::uint64_t left =
        sized && st.st_size > start ? static_cast<std::uint64_t>(st.st_size - start) : 0;
    if (left > limit) {
        read.error = WholeReadError::kTooLarge;
        return read;
    }
    FileBytes& bytes = read.bytes;
    std::size_t used = 0;
    try {
        const auto expected = static_cast<std::size_t>(left);
        ReserveFresh(bytes, expected + 1);
        bytes.resize(expected + 1);  // one more, to see the end at once
        if (sized && ReadInPieces(fd, start, bytes.data(), expected)) used = expected;
        for (;;) {
            if (used == bytes.size()) bytes.resize(bytes.size() + bytes.size() / 2 + (1 << 16));
            const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                read.error = WholeReadError::kSystem;
                read.systemError = errno;
                bytes = FileBytes();
                return read;
            }
            if (got == 0) break;
            used += static_cast<std::size_t>(got);
            if (used > limit) {
                read.error = WholeReadError::kTooLarge;
                bytes = FileBytes();
                return read;
            }
        }
    } catch (const std::bad_alloc&) {
        read.error = WholeReadError::kNoMemory;
    } catch (const std::length_error&) {
        read.error = WholeReadError::kNoMemory;
    }
    if (read.error != WholeReadError::kNone) {
        bytes = FileBytes();
        return read;
    }
    bytes.resize(used);
    return read;
}

}  // namespace bmpfx
