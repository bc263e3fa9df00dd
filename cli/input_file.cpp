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
        std::int64_t{report.width} * report.height <= report.pixelLimit) {
        // Within the reader's limits: it was memory that ran out.
        return NotEnoughMemory(report.width, report.height);
    }
    return DescribeRefusal(report);
}

namespace {

// The first bytes of the input, up to `size` of them: fewer only where it ends.
// Nothing, with the reason, when a read fails.
std::optional<std::vector<std::uint8_t>> ReadHead(int fd, std::size_t size, std::string& reason) {
    std::vector<std::uint8_t> head(size);
    std::size_t got = 0;
    while (got < size) {
        const std::int64_t read = ReadSome(fd, head.data() + got, size - got);
        if (read < 0) {
            reason = SystemErrorText(errno);
            return std::nullopt;
        }
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    head.resize(got);
    return head;
}

// Why the first bytes of a file show it is not a BMP file; nothing when they
// may begin one.
std::optional<std::string> NotBmpReason(std::span<const std::uint8_t> head) {
    if (auto other = OtherFormatReason(head)) return other;
    if (head.size() >= 2 && (head[0] != 'B' || head[1] != 'M')) {
        return Describe(ReadResult::kNotBmp);
    }
    return std::nullopt;
}

// All that the input holds from where it stands on. Input that is not a
// regular file (a pipe, a device) may never end: its first bytes are looked
// at first, and it is read no further when they are not a BMP file's.
std::optional<InputBytes> ReadBytes(int fd, bool regular, std::string& reason) {
    std::vector<std::uint8_t> head;
    if (!regular) {
        auto read = ReadHead(fd, kHeadersSize, reason);
        if (!read) return std::nullopt;
        if (auto notBmp = NotBmpReason(*read)) {
            reason = *notBmp;
            return std::nullopt;
        }
        head = std::move(*read);
    }
    WholeRead read = ReadWhole(fd, kMaxInputBytes, RunSplit, head);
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

}  // namespace

std::optional<InputBytes> ReadInputBytes(const std::string& path, std::string& reason) {
    Descriptor input{-1, false};
    FileKind kind;
    OpenInput(path, input, kind, reason);
    if (!reason.empty()) return std::nullopt;
    return ReadBytes(input.fd, true, reason);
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

bool NamesOtherFormat(std::string_view reason) {
    return reason.starts_with(kOtherFormatStart) && reason.ends_with(kOtherFormatEnd);
}

std::string ShownName(const std::string& path) {
    return path.empty() ? "''" : path;
}

std::string CannotRead(const std::string& path, const std::string& reason) {
    const std::string name = path == "-" ? "standard input" : ShownName(path);
    if (NamesOtherFormat(reason)) {
        return name + " " + reason;
    }
    return "cannot read " + name + ": " + reason;
}

namespace {

// Decodes a large regular file a band of rows at a time as it is read, so
// that it is never held whole beside its image.
BmpReadReport ReadLargeFile(Descriptor& input, Bitmap& bitmap, const ReadOptions& options,
                            std::string& reason) {
    std::array<std::uint8_t, kFormatSignatureBytes> head{};
    const std::int64_t got = ReadAt(input.fd, head.data(), head.size(), 0);
    const auto headBytes = static_cast<std::size_t>(got > 0 ? got : 0);
    if (auto other = OtherFormatReason(std::span(head.data(), headBytes))) {
        reason = *other;
        return {};
    }
    std::FILE* const stream = SeekTo(input.fd, 0) ? StreamOver(input.fd, "rb") : nullptr;
    if (stream == nullptr) {
        reason = SystemErrorText(errno);
        return {};
    }
    input.owned = false;  // the stream closes it
    const FileHandle owner(stream);
    return ReadBmpStream(stream, bitmap, options);
}

// Reads the input, opened once: a large uncompressed file's rows, with
// `rowsWanted`, when its image is large too; else a large file decoded as it
// is read; anything else (a small file, standard input, a pipe, a device)
// read whole first, from where it stands.
std::optional<std::string> ReadInput(const std::string& path, const ReadOptions& options,
                                     bool rowsWanted, const InputThresholds& thresholds,
                                     InputImage& image) {
    std::string reason;
    Descriptor input{-1, false};
    FileKind kind;
    OpenInput(path, input, kind, reason);
    if (!reason.empty()) return reason;
    // Standard input is read as it stands, whatever it is.
    const bool file = kind.regular && input.owned;
    // No smaller file holds that many pixels: each takes a bit at least.
    const std::int64_t rowPixels = thresholds.rowImagePixels > 0 ? thresholds.rowImagePixels : 0;
    if (rowsWanted && file && kind.size >= static_cast<std::uint64_t>(rowPixels) / 8) {
        image.rows = BmpRowFile::FromDescriptor(input.fd, rowPixels, options.maxPixels);
        if (image.rows) {
            input.owned = false;  // the rows close it
            image.storedBits = image.rows->StoredBits();
            return std::nullopt;
        }
        // Read at offsets, which move it on some systems.
        if (!SeekTo(input.fd, 0)) return SystemErrorText(errno);
    }
    BmpReadReport report;
    // A smaller file is read whole, over the threads, into memory prepared in
    // one request: that is faster than bands read into fresh pages, and
    // holding it costs little.
    if (file && kind.size >= thresholds.streamedFromBytes) {
        report = ReadLargeFile(input, image.bitmap, options, reason);
        if (!reason.empty()) return reason;
    } else {
        const auto bytes = ReadBytes(input.fd, kind.regular, reason);
        if (!bytes) return reason;
        if (auto other = OtherFormatReason(*bytes)) return other;
        report = ReadBmp(*bytes, image.bitmap, options);
    }
    if (report.Damaged() && !options.allowTruncated) {
        return DescribeDamage(report) + "; --allow-truncated reads what arrived";
    }
    if (report.result != ReadResult::kOk) return DescribeReadRefusal(report);
    image.storedBits = report.bitsPerPixel;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadInputImage(const std::string& path, const ReadOptions& options,
                                          InputImage& image, const InputThresholds& thresholds) {
    return ReadInput(path, options, true, thresholds, image);
}

std::optional<std::string> ReadInputFile(const std::string& path, Bitmap& bitmap,
                                         const ReadOptions& options, int* storedBits,
                                         const InputThresholds& thresholds) {
    InputImage image;
    auto reason = ReadInput(path, options, false, thresholds, image);
    bitmap = std::move(image.bitmap);
    if (!reason && storedBits != nullptr) *storedBits = image.storedBits;
    return reason;
}

std::optional<InputInspection> InspectInput(const std::string& path, const ReadOptions& options,
                                            std::string& reason) {
    Descriptor input{-1, false};
    FileKind kind;
    OpenInput(path, input, kind, reason);
    if (!reason.empty()) return std::nullopt;
    auto head = ReadHead(input.fd, kHeadersSize, reason);
    if (!head) return std::nullopt;
    if (auto other = OtherFormatReason(*head)) {
        reason = *other;
        return std::nullopt;
    }
    InputInspection inspection{std::move(*head), {}};
    const bool bmp =
        inspection.head.size() >= 2 && inspection.head[0] == 'B' && inspection.head[1] == 'M';
    if (!bmp) {
        // The first bytes tell all there is: no BMP file, or its headers cut.
        Bitmap unused;
        inspection.report = ReadBmp(inspection.head, unused, options);
        return inspection;
    }
    // Standard input is read through its own stream, which has read nothing
    // yet, and stays open; a file's stream closes it.
    std::FILE* const stream = input.owned ? StreamOver(input.fd, "rb") : stdin;
    if (stream == nullptr) {
        reason = SystemErrorText(errno);
        return std::nullopt;
    }
    const FileHandle owner(input.owned ? stream : nullptr);
    input.owned = false;
    inspection.report = InspectBmpStream(stream, inspection.head, options);
    if (inspection.report.result == ReadResult::kCannotOpen && std::ferror(stream) != 0) {
        reason = SystemErrorText(errno);
        return std::nullopt;
    }
    return inspection;
}

}  // namespace bmpfx::cli
