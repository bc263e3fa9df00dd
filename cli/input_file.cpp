#include "input_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <utility>

#include <bmpfx/bmp/wide_reader.h>
#include <bmpfx/canvas/flow.h>

#include "bmp/other_formats.h"
#include "bmp/stream_io.h"
#include "bmp/wide_stream.h"
#include "parallel/for_each_range.h"
#include "support/files.h"
#include "support/standard_streams.h"
#include "support/system_error.h"

namespace bmpfx::cli {
namespace {

// Inputs are held in memory; beyond this they are refused rather than let
// them take all of it. No image the reader accepts comes near it.
constexpr std::uint64_t kMaxInputBytes = std::uint64_t{4} << 30;

// Files from this size on are decoded as they are read. A smaller one is read
// whole, over the threads, into memory prepared in one request: that is
// faster than bands read into fresh pages, and holding it costs little.
constexpr std::uint64_t kStreamedFrom = std::uint64_t{16} << 20;

// Closes a file descriptor it owns when it goes; standard input stays open
// for whoever comes after.
struct Descriptor {
    int fd;
    bool owned;
    ~Descriptor() {
        if (owned && fd >= 0) CloseDescriptor(fd);
    }
};

// Opens the input ("-" for standard input) and learns what it is; `reason`
// is set when it cannot be read.
void OpenInput(const std::string& path, Descriptor& input, FileKind& kind, std::string& reason) {
    const bool standardInput = path == "-";
    // Set field by field: a temporary Descriptor would close what it holds.
    input.fd = standardInput ? kStandardInput : OpenReadOnly(path.c_str());
    input.owned = !standardInput;
    if (input.fd < 0) {
        reason = SystemErrorText(errno);
    } else if (!DescribeFile(input.fd, kind)) {
        reason = SystemErrorText(errno);
    } else if (kind.folder) {
        reason = "is a folder";
    }
}

}  // namespace

std::string DescribeReadRefusal(const BmpReadReport& report) {
    if (report.result == ReadResult::kTooLarge && report.width > 0 && report.height > 0 &&
        std::int64_t{report.width} * report.height <= kMaxPixels) {
        // Within the reader's limits: it was memory that ran out.
        return NotEnoughMemory(report.width, report.height);
    }
    return DescribeRefusal(report);
}

std::optional<InputBytes> ReadInputBytes(const std::string& path, std::string& reason) {
    Descriptor input{-1, false};
    FileKind kind;
    OpenInput(path, input, kind, reason);
    if (!reason.empty()) return std::nullopt;
    WholeRead read = ReadWhole(input.fd, kMaxInputBytes, RunSplit);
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

namespace {

constexpr std::string_view kOtherFormatStart = "is a ";
constexpr std::string_view kOtherFormatEnd = " file, not a BMP";

}  // namespace

std::optional<std::string> OtherFormatReason(std::span<const std::uint8_t> bytes) {
    const auto format = OtherImageFormat(bytes);
    if (!format) return std::nullopt;
    return std::string(kOtherFormatStart) + std::string(*format) + std::string(kOtherFormatEnd);
}

std::optional<std::string> OtherFormatReason(const std::string& path) {
    if (path == "-") return std::nullopt;
    const Descriptor input{OpenReadOnly(path.c_str()), true};
    if (input.fd < 0) return std::nullopt;
    std::array<std::uint8_t, kFormatSignatureBytes> head{};
    std::size_t got = 0;
    while (got < head.size()) {
        const std::int64_t n = ReadSome(input.fd, head.data() + got, head.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return OtherFormatReason(std::span(head.data(), got));
}

std::string CannotRead(const std::string& path, const std::string& reason) {
    const std::string name = path == "-" ? "standard input" : path;
    if (reason.starts_with(kOtherFormatStart) && reason.ends_with(kOtherFormatEnd)) {
        return name + " " + reason;
    }
    return "cannot read " + name + ": " + reason;
}

namespace {

// A large regular file is decoded a band of rows at a time as it is read, so
// that it is never held whole beside its image; anything else (a small file,
// standard input, a pipe, a device) is read whole first. Nothing, and
// `reason` left empty, for a file read whole.
std::optional<BmpReadReport> ReadRegularFile(const std::string& path, Bitmap& bitmap,
                                             std::string& reason) {
    Descriptor input{-1, false};
    FileKind kind;
    OpenInput(path, input, kind, reason);
    if (!reason.empty() || !kind.regular || kind.size < kStreamedFrom) return std::nullopt;
    std::array<std::uint8_t, kFormatSignatureBytes> head{};
    const std::int64_t got = ReadAt(input.fd, head.data(), head.size(), 0);
    const auto headBytes = static_cast<std::size_t>(got > 0 ? got : 0);
    if (auto other = OtherFormatReason(std::span(head.data(), headBytes))) {
        reason = *other;
        return std::nullopt;
    }
    std::FILE* const stream = StreamOver(input.fd, "rb");
    if (stream == nullptr) {
        reason = SystemErrorText(errno);
        return std::nullopt;
    }
    input.owned = false;  // the stream closes it
    const FileHandle owner(stream);
    return ReadBmpStream(stream, bitmap);
}

}  // namespace

std::shared_ptr<const BmpRowFile> OpenRowFile(const std::string& path) {
    if (path == "-") return nullptr;
    std::shared_ptr<const BmpRowFile> file = BmpRowFile::Open(path.c_str());
    // A smaller image is read whole, as above: bands read into fresh pages
    // cost more than holding it.
    if (file && std::uint64_t{sizeof(BgraPixel)} * static_cast<std::uint64_t>(file->Width()) *
                        static_cast<std::uint64_t>(file->Height()) <
                    kStreamedFrom) {
        return nullptr;
    }
    return file;
}

std::optional<std::string> ReadInputFile(const std::string& path, Bitmap& bitmap,
                                         bool allowTruncated, int* storedBits) {
    std::string reason;
    std::optional<BmpReadReport> read;
    if (path != "-") {
        read = ReadRegularFile(path, bitmap, reason);
        if (!reason.empty()) return reason;
    }
    if (!read) {
        const auto bytes = ReadInputBytes(path, reason);
        if (!bytes) return reason;
        if (auto other = OtherFormatReason(*bytes)) return other;
        read = ReadBmp(*bytes, bitmap);
    }
    const BmpReadReport& report = *read;
    if (report.result != ReadResult::kOk) return DescribeReadRefusal(report);
    if (storedBits != nullptr) *storedBits = report.bitsPerPixel;
    if (report.Damaged() && !allowTruncated) {
        return DescribeDamage(report) + "; --allow-truncated reads what arrived";
    }
    return std::nullopt;
}

}  // namespace bmpfx::cli
