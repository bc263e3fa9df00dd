#include "codec.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

namespace {

// The decoded image, once the reader has made its report.
std::variant<Decoded, Failure> Finish(BmpReadReport&& report, Bitmap&& bitmap,
                                      bool allowTruncated) {
    if (report.result != ReadResult::kOk) return Refusal(report);
    if (report.Damaged() && !allowTruncated) {
        return Failure::Damaged(
            DescribeDamage(report) + "; allow_truncated=True reads what arrived",
            PartName(report.endsIn), report.rowsArrived, report.height);
    }
    Decoded decoded;
    decoded.report = std::move(report);
    decoded.width = bitmap.Width();
    decoded.height = bitmap.Height();
    decoded.depth = bitmap.BitDepth();
    decoded.palette = std::move(bitmap.palette);
    decoded.resolution = {bitmap.xPelsPerMeter, bitmap.yPelsPerMeter};
    decoded.pixels = std::move(bitmap.pixels);
    SwapRedAndBlue(decoded.pixels, decoded.height);
    return decoded;
}

}  // namespace

std::variant<Decoded, Failure> Decode(std::span<const std::uint8_t> bytes, bool allowTruncated) {
    Bitmap bitmap;
    BmpReadReport report = ReadBmp(bytes, bitmap);
    return Finish(std::move(report), std::move(bitmap), allowTruncated);
}

std::variant<Decoded, Failure> DecodeFile(const char* path, bool allowTruncated) {
    Bitmap bitmap;
    BmpReadReport report = ReadBmpFile(path, bitmap);
    if (report.result == ReadResult::kCannotOpen) {
        return Failure(Failure::Kind::kError, std::string("cannot read ") + path);
    }
    return Finish(std::move(report), std::move(bitmap), allowTruncated);
}

std::optional<Failure> EncodeToFile(const EncodeRequest& request, const char* path) {
    auto built = BuildBitmap(request);
    if (auto* failure = std::get_if<Failure>(&built)) return *failure;
    errno = 0;
    if (!std::get<Bitmap>(built).WriteToFile(path)) {
        const int error = errno;
        return Failure(Failure::Kind::kError,
                       std::string("cannot write ") + path +
                           (error != 0 ? std::string(": ") + std::strerror(error) : ""));
    }
    return std::nullopt;
}

std::variant<EncodedFile, Failure> EncodeToMemory(const EncodeRequest& request) {
    auto built = BuildBitmap(request);
    if (auto* failure = std::get_if<Failure>(&built)) return *failure;
    char* buffer = nullptr;
    EncodedFile file;
    bool written = false;
    {
        const std::unique_ptr<std::FILE, FileCloser> stream(open_memstream(&buffer, &file.size));
        if (!stream) return Failure(Failure::Kind::kMemory, "not enough memory for the file");
        written = std::get<Bitmap>(built).Write(stream.get());
    }  // closing the stream settles the buffer and its size
    file.bytes.reset(buffer);
    if (!written) return Failure(Failure::Kind::kMemory, "not enough memory for the file");
    return file;
}

}  // namespace bmpfx::python
