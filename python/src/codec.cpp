#include "codec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <bmpfx/bmp/format.h>

#include "bmp/other_formats.h"
#include "bmp/row_file.h"
#include "bmp/stream_io.h"
#include "bmp/true_colour_writer.h"
#include "bmp/wide_stream.h"
#include "parallel/for_each_range.h"
#include "support/files.h"
#include "support/whole_file.h"

namespace bmpfx::python {
namespace {

std::string PartName(FilePart part) {
    switch (part) {
        case FilePart::kNothingMissing:
            return "";
        case FilePart::kHeader:
            return "header";
        case FilePart::kPalette:
            return "palette";
        case FilePart::kMasks:
            return "masks";
        case FilePart::kGap:
            return "gap";
        case FilePart::kPixelData:
            return "pixel data";
    }
    return "";
}

// Also a file whose headers describe more pixels than the reader takes: the
// file is refused, whatever memory there is.
Failure Refusal(const BmpReadReport& report) {
    return Failure(Failure::Kind::kUnsupported, DescribeRefusal(report));
}

// The bitmap the request describes, or why there is none.
std::variant<Bitmap, Failure> BuildBitmap(const EncodeRequest& request) {
    const bool indexed = IsIndexedDepth(request.depth);
    if (!indexed && request.depth != 16 && request.depth != 24 && request.depth != 32) {
        return Failure(Failure::Kind::kValue,
                       "depth must be 1, 4, 8, 16, 24 or 32, not " + std::to_string(request.depth));
    }
    if (request.palette && indexed &&
        request.palette->size() != static_cast<std::size_t>(1) << request.depth) {
        return Failure(Failure::Kind::kValue,
                       "a " + std::to_string(request.depth) + "-bit palette has " +
                           std::to_string(1 << request.depth) + " entries, not " +
                           std::to_string(request.palette->size()));
    }
    Bitmap bitmap;
    if (!bitmap.SetSize(request.pixels.width, request.pixels.height)) {
        return Failure(Failure::Kind::kMemory, "not enough memory for the image");
    }
    CopyPixels(request.pixels, bitmap.pixels.data());
    if (request.palette && indexed) {
        bitmap.bitDepth = request.depth;
        bitmap.palette = *request.palette;
    } else {
        bitmap.SetBitDepth(request.depth);
    }
    bitmap.xPelsPerMeter = request.resolution.x;
    bitmap.yPelsPerMeter = request.resolution.y;
    return bitmap;
}

// Files from this size on are decoded as they are read, as the program
// decodes them, so that the file is never held whole beside its image.
constexpr std::uint64_t kStreamedFrom = std::uint64_t{16} << 20;
// No BMP file bmpfx reads comes near this; a device or a pipe that goes on
// is refused here rather than let it take all the memory.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{4} << 30;

// Closes the descriptor it holds when it goes.
struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) CloseDescriptor(fd);
    }

    int fd;
};

std::vector<std::uint8_t> HeadOf(std::span<const std::uint8_t> bytes) {
    const std::size_t size = std::min<std::size_t>(bytes.size(), kHeadersSize);
    return std::vector<std::uint8_t>(bytes.begin(),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// The image of another format: "a PNG file".
std::optional<Failure> OtherFormat(std::span<const std::uint8_t> head) {
    const auto format = OtherImageFormat(head);
    if (!format) return std::nullopt;
    return Failure(Failure::Kind::kUnsupported, "a " + std::string(*format) + " file");
}

// The loaded file, once the reader has made its report.
std::variant<Loaded, Failure> Checked(BmpReadReport&& report, Bitmap&& bitmap,
                                      std::vector<std::uint8_t>&& head, bool allowTruncated) {
    if (report.Damaged() && !allowTruncated) {
        return Failure::Damaged(
            DescribeDamage(report) + "; allow_truncated=True reads what arrived",
            PartName(report.endsIn), report.rowsArrived, report.height);
    }
    if (report.result != ReadResult::kOk) return Refusal(report);
    return Loaded{std::move(bitmap), std::move(report), std::move(head)};
}

std::variant<Loaded, Failure> LoadBytes(std::span<const std::uint8_t> bytes,
                                        const ReadOptions& options) {
    if (auto other = OtherFormat(bytes)) return *other;
    Bitmap bitmap;
    BmpReadReport report = ReadBmp(bytes, bitmap, options);
    return Checked(std::move(report), std::move(bitmap), HeadOf(bytes), options.allowTruncated);
}

// A large regular file, decoded a band of rows at a time as it is read.
std::variant<Loaded, Failure> LoadStream(Descriptor& file, const char* path,
                                         const ReadOptions& options) {
    std::vector<std::uint8_t> head(kHeadersSize);
    const std::int64_t got = ReadAt(file.fd, head.data(), head.size(), 0);
    if (got < 0) return Failure::System(errno, path);
    head.resize(static_cast<std::size_t>(got));
    if (auto other = OtherFormat(head)) return *other;
    if (!SeekTo(file.fd, 0)) return Failure::System(errno, path);
    std::FILE* const stream = StreamOver(file.fd, "rb");
    if (stream == nullptr) return Failure::System(errno, path);
    file.fd = -1;  // the stream closes it
    const FileHandle owner(stream);
    Bitmap bitmap;
    BmpReadReport report = ReadBmpStream(stream, bitmap, options);
    if (report.result == ReadResult::kCannotOpen) return Failure::System(EIO, path);
    return Checked(std::move(report), std::move(bitmap), std::move(head), options.allowTruncated);
}

// The pixels in the package's order, r, g, b, a, and what the reader found.
std::variant<Decoded, Failure> ToDecoded(std::variant<Loaded, Failure>&& result) {
    if (auto* failure = std::get_if<Failure>(&result)) return *failure;
    Loaded& loaded = std::get<Loaded>(result);
    Bitmap& bitmap = loaded.bitmap;
    Decoded decoded;
    decoded.width = bitmap.Width();
    decoded.height = bitmap.Height();
    decoded.depth = bitmap.BitDepth();
    decoded.palette = std::move(bitmap.palette);
    decoded.resolution = {bitmap.xPelsPerMeter, bitmap.yPelsPerMeter};
    decoded.pixels = std::move(bitmap.pixels);
    decoded.report = std::move(loaded.report);
    decoded.head = std::move(loaded.head);
    SwapRedAndBlue(decoded.pixels, decoded.height);
    return decoded;
}

// Opens the file and learns what it is; why not when it cannot be read.
std::optional<Failure> OpenInput(const char* path, Descriptor& file, FileKind& kind) {
    file.fd = OpenReadOnly(path);
    if (file.fd < 0 || !DescribeFile(file.fd, kind)) return Failure::System(errno, path);
    if (kind.folder) return Failure::System(EISDIR, path);
    return std::nullopt;
}

// Loads the open file from its start: a large one a band of rows at a time,
// anything else whole.
std::variant<Loaded, Failure> LoadOpened(Descriptor& file, const FileKind& kind, const char* path,
                                         const ReadOptions& options) {
    if (kind.regular && kind.size >= kStreamedFrom) return LoadStream(file, path, options);
    const WholeRead read = ReadWhole(file.fd, kMaxFileBytes, RunSplit);
    switch (read.error) {
        case WholeReadError::kNone:
            return LoadBytes(read.bytes, options);
        case WholeReadError::kSystem:
            return Failure::System(read.systemError, path);
        case WholeReadError::kNoMemory:
            return Failure(Failure::Kind::kMemory,
                           "not enough memory to read " + std::string(path));
        case WholeReadError::kTooLarge:
            break;
    }
    return Failure(Failure::Kind::kUnsupported, "larger than 4 GiB, more than bmpfx reads");
}

}  // namespace

std::variant<Loaded, Failure> LoadFile(const char* path, const ReadOptions& options) {
    Descriptor file{-1};
    FileKind kind;
    if (auto failure = OpenInput(path, file, kind)) return *failure;
    return LoadOpened(file, kind, path, options);
}

std::variant<Opened, Failure> OpenFile(const char* path, bool allowTruncated) {
    Descriptor file{-1};
    FileKind kind;
    if (auto failure = OpenInput(path, file, kind)) return *failure;
    if (kind.regular && kind.size >= kRowFileBytes) {
        if (auto rows = BmpRowFile::FromDescriptor(file.fd, kRowImagePixels)) {
            file.fd = -1;  // the rows close it
            return Opened{std::move(rows), {}};
        }
        // Read at offsets, which move it on some systems.
        if (!SeekTo(file.fd, 0)) return Failure::System(errno, path);
    }
    auto loaded = LoadOpened(file, kind, path, ReadOptions{.allowTruncated = allowTruncated});
    if (auto* failure = std::get_if<Failure>(&loaded)) return *failure;
    return Opened{nullptr, std::move(std::get<Loaded>(loaded))};
}

std::variant<Decoded, Failure> Decode(std::span<const std::uint8_t> bytes,
                                      const ReadOptions& options) {
    return ToDecoded(LoadBytes(bytes, options));
}

std::variant<Decoded, Failure> DecodeFile(const char* path, const ReadOptions& options) {
    return ToDecoded(LoadFile(path, options));
}

std::optional<Failure> EncodeToFile(const EncodeRequest& request, const char* path) {
    errno = 0;
    bool written = false;
    if (request.depth == 24 || request.depth == 32) {
        // Straight from the caller's pixels, as a canvas is saved: no bitmap
        // in between, and the same bytes.
        const ImageShape shape{request.pixels.width, request.pixels.height, request.depth,
                               request.resolution.x, request.resolution.y};
        written = WriteTrueColourFile(path, shape, [&request](int y, std::uint8_t* row) {
            StoreAsFileRow(request.pixels, y, request.depth, row);
        });
    } else {
        auto built = BuildBitmap(request);
        if (auto* failure = std::get_if<Failure>(&built)) return *failure;
        written = std::get<Bitmap>(built).WriteToFile(path);
    }
    if (!written) return Failure::CannotWrite(path);
    return std::nullopt;
}

std::variant<EncodedFile, Failure> EncodeToMemory(const EncodeRequest& request) {
    auto built = BuildBitmap(request);
    if (auto* failure = std::get_if<Failure>(&built)) return *failure;
    char* buffer = nullptr;
    EncodedFile file;
    bool written = false;
    {
        const FileHandle stream(open_memstream(&buffer, &file.size));
        if (!stream) return Failure(Failure::Kind::kMemory, "not enough memory for the file");
        written = std::get<Bitmap>(built).Write(stream.get());
    }  // closing the stream settles the buffer and its size
    file.bytes.reset(buffer);
    if (!written) return Failure(Failure::Kind::kMemory, "not enough memory for the file");
    return file;
}

}  // namespace bmpfx::python
