#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include <bmpfx/bmp/wide_reader.h>

#include "cli/system_error.h"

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
    WholeRead read = ReadWhole(input.fd, kMaxInputBytes);
    switch (read.error) {
        case WholeReadError::kNone:
            return std::move(read.bytes);
        case WholeReadError::kSystem:
            reason = SystemErrorText(read.systemError);
            break;
        case WholeReadError::kNoMemory:
            reason = "not enough memory to read it";
            break;
        case WholeReadError::kTooLarge:
            reason = "larger than 4 GiB, more than the program holds in memory";
            break;
    }
    return std::nullopt;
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
