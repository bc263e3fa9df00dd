#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <new>

#include <bmpfx/bmp/wide_reader.h>

#include "bitmap/large_buffer.h"
#include "cli/system_error.h"
#include "parallel/for_each_range.h"

namespace bmpfx::cli {
namespace {

// Inputs are held in memory; beyond this they are refused rather than let
// them take all of it. No image the reader accepts comes near it.
constexpr std::uint64_t kMaxInputBytes = std::uint64_t{4} << 30;

// Closes a file descriptor it owns when it goes; standard input stays open
// for whoever comes after.
struct Descriptor {
    int fd;
    bool owned;
    ~Descriptor() {
        if (owned && fd >= 0) ::close(fd);
    }
};

// A large file is read in pieces side by side, as copying from the system's
// cache takes time on one thread. True when all `size` bytes arrived; the
// descriptor is then just past them. False for anything else, the descriptor
// back at the start, so the plain loop reads the file and meets any error.
bool ReadInPieces(int fd, std::uint8_t* to, std::size_t size) {
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    if (size < 2 * kPiece) return false;
    const auto pieces = static_cast<std::int64_t>((size + kPiece - 1) / kPiece);
    std::atomic<bool> whole{true};
    ForEachRange(pieces, kPiece, [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t piece = first; piece < last && whole.load(); ++piece) {
            std::size_t at = static_cast<std::size_t>(piece) * kPiece;
            const std::size_t end = std::min(size, at + kPiece);
            while (at < end) {
                const ssize_t got = ::pread(fd, to + at, end - at, static_cast<off_t>(at));
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) {
                    whole.store(false);
                    break;
                }
                at += static_cast<std::size_t>(got);
            }
        }
    });
    if (whole.load() && ::lseek(fd, static_cast<off_t>(size), SEEK_SET) == static_cast<off_t>(size))
        return true;
    ::lseek(fd, 0, SEEK_SET);
    return false;
}

std::optional<InputBytes> ReadAll(int fd, std::size_t expected, std::string& reason) {
    InputBytes bytes;
    std::size_t used = 0;
    try {
        // Fresh, huge-page-backed room: faulting in a large file's worth of
        // memory 4 KiB at a time costs more than reading it.
        ReserveFresh(bytes, expected + 1);
        bytes.resize(expected + 1);  // one more, to see the end at once
        if (ReadInPieces(fd, bytes.data(), expected)) used = expected;
        while (true) {
            if (used == bytes.size()) bytes.resize(bytes.size() + bytes.size() / 2 + (1 << 16));
            const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                reason = SystemErrorText(errno);
                return std::nullopt;
            }
            if (got == 0) break;
            used += static_cast<std::size_t>(got);
            if (used > kMaxInputBytes) {
                reason = "larger than 4 GiB, more than the program holds in memory";
                return std::nullopt;
            }
        }
    } catch (const std::bad_alloc&) {
        reason = "not enough memory to read it";
        return std::nullopt;
    }
    bytes.resize(used);
    return bytes;
}

}  // namespace

std::optional<InputBytes> ReadInputBytes(const std::string& path, std::string& reason) {
    const bool standardInput = path == "-";
    const Descriptor input{
        standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC), !standardInput};
    if (input.fd < 0) {
        reason = SystemErrorText(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(input.fd, &st) != 0) {
        reason = SystemErrorText(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        reason = "is a folder";
        return std::nullopt;
    }
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMaxInputBytes) {
        reason = "larger than 4 GiB, more than the program holds in memory";
        return std::nullopt;
    }
    const std::size_t expected = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
    return ReadAll(input.fd, expected, reason);
}

std::optional<std::string> ReadInputFile(const std::string& path, Bitmap& bitmap,
                                         bool allowTruncated) {
    std::string reason;
    const auto bytes = ReadInputBytes(path, reason);
    if (!bytes) return reason;
    const BmpReadReport report = ReadBmp(*bytes, bitmap);
    if (report.result != ReadResult::kOk) return DescribeRefusal(report);
    if (report.Damaged() && !allowTruncated) {
        return DescribeDamage(report) + "; --allow-truncated reads what arrived";
    }
    return std::nullopt;
}

}  // namespace bmpfx::cli
