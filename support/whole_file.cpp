#include "support/whole_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "support/files.h"
#include "support/split.h"

namespace bmpfx {
namespace {

// Copying from the system's cache takes time on one thread: a large file is
// read in pieces side by side. True when all `size` bytes from `start` on
// arrived; the descriptor is then just past them. False for anything else,
// the descriptor back at `start`, so the plain loop reads the file and meets
// any error.
bool ReadInPieces(int fd, std::uint64_t start, std::uint8_t* to, std::size_t size, Splitter split) {
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    if (size < 2 * kPiece) return false;
    const auto pieces = static_cast<std::int64_t>((size + kPiece - 1) / kPiece);
    std::atomic<bool> whole{true};
    SplitRanges(split, pieces, kPiece, [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t piece = first; piece < last && whole.load(); ++piece) {
            std::size_t at = static_cast<std::size_t>(piece) * kPiece;
            const std::size_t end = std::min(size, at + kPiece);
            while (at < end) {
                const std::int64_t got = ReadAt(fd, to + at, end - at, start + at);
                if (got <= 0) {
                    whole.store(false);
                    break;
                }
                at += static_cast<std::size_t>(got);
            }
        }
    });
    if (whole.load() && SeekTo(fd, start + size)) return true;
    SeekTo(fd, start);
    return false;
}

}  // namespace

WholeRead ReadWhole(int fd, std::uint64_t limit, Splitter split,
                    std::span<const std::uint8_t> readBefore) {
    WholeRead read;
    // What is left of a regular file, from where the descriptor stands.
    FileKind kind;
    const std::int64_t offset = CurrentOffset(fd);
    const bool sized = DescribeFile(fd, kind) && kind.regular && offset >= 0;
    const auto start = static_cast<std::uint64_t>(sized ? offset : 0);
    const std::uint64_t left = sized && kind.size > start ? kind.size - start : 0;
    const std::size_t before = readBefore.size();
    if (before > limit || left > limit - before) {
        read.error = WholeReadError::kTooLarge;
        return read;
    }
    FileBytes& bytes = read.bytes;
    std::size_t used = 0;
    try {
        const auto expected = static_cast<std::size_t>(left);
        ReserveFresh(bytes, before + expected + 1, split);
        bytes.resize(before + expected + 1);  // one more, to see the end at once
        std::copy(readBefore.begin(), readBefore.end(), bytes.begin());
        used = before;
        if (sized && ReadInPieces(fd, start, bytes.data() + before, expected, split)) {
            used += expected;
        }
        for (;;) {
            if (used == bytes.size()) bytes.resize(bytes.size() + bytes.size() / 2 + (1 << 16));
            const std::int64_t got = ReadSome(fd, bytes.data() + used, bytes.size() - used);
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
