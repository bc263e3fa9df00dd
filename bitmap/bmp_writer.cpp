// Storing a Bitmap as a BMP file at its depth, rows bottom-up.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap/bmp_format.h"
#include "bitmap/bmp_sections.h"
#include "bitmap/little_endian.h"
#include "bitmap/palette_matcher.h"
#include "bitmap/row_codecs.h"

namespace bmpfx {
namespace {

bool IsIndexedDepth(int depth) {
    return depth == 1 || depth == 4 || depth == 8;
}

struct FileLayout {
    std::uint32_t rowBytes;
    std::uint32_t paletteBytes;  // colour table, or the three masks at 16 bits
    std::uint32_t imageBytes;
};

// The sizes the headers record. Nothing when the bitmap cannot be stored: a
// depth the format lacks, a grid that disagrees with its fields, or a file
// larger than its 32-bit size fields can describe.
std::optional<FileLayout> PlanFile(const Bitmap& bitmap) {
    const int depth = bitmap.bitDepth;
    if (!IsIndexedDepth(depth) && depth != 16 && depth != 24 && depth != 32) return std::nullopt;
    if (bitmap.width < 1 || bitmap.height < 1) return std::nullopt;
    const std::int64_t pixelCount = std::int64_t{bitmap.width} * bitmap.height;
    if (bitmap.pixels.size() != static_cast<std::uint64_t>(pixelCount)) return std::nullopt;
    // Whole numbers throughout: the same values as the byte count of a row
    // taken as ceil(depth / 8 x width) and padded to a multiple of 4.
    const std::int64_t rowBytes = RowBytes(bitmap.width, depth);
    const std::int64_t paletteBytes = IsIndexedDepth(depth) ? (std::int64_t{4} << depth)
                                      : depth == 16         ? kBitFieldsMasksSize
                                                            : 0;
    const std::int64_t room = std::int64_t{UINT32_MAX} - kHeadersSize - paletteBytes;
    if (rowBytes > room / bitmap.height) return std::nullopt;
    const std::int64_t imageBytes = rowBytes * bitmap.height;
    return FileLayout{static_cast<std::uint32_t>(rowBytes),
                      static_cast<std::uint32_t>(paletteBytes),
                      static_cast<std::uint32_t>(imageBytes)};
}

std::array<std::uint8_t, kHeadersSize> EncodeHeaders(const Bitmap& bitmap,
                                                     const FileLayout& layout) {
    // An unset resolution is stored as 96 dots per inch; the bitmap keeps its 0.
    const auto resolution = [](int pelsPerMeter) {
        return static_cast<std::uint32_t>(pelsPerMeter == 0 ? kDefaultPelsPerMeter : pelsPerMeter);
    };
    std::array<std::uint8_t, kHeadersSize> h{};
    const std::uint32_t offBits = layout.paletteBytes + kHeadersSize;
    StoreLittle16(&h[0], kBmpSignature);
    StoreLittle32(&h[2], offBits + layout.imageBytes);
    StoreLittle16(&h[6], 0);
    StoreLittle16(&h[8], 0);
    StoreLittle32(&h[10], offBits);
    std::uint8_t* const info = h.data() + kFileHeaderSize;
    StoreLittle32(info + 0, kInfoHeaderSize);
    StoreLittle32(info + 4, static_cast<std::uint32_t>(bitmap.width));
    StoreLittle32(info + 8, static_cast<std::uint32_t>(bitmap.height));  // positive: bottom-up
    StoreLittle16(info + 12, 1);
    StoreLittle16(info + 14, static_cast<std::uint32_t>(bitmap.bitDepth));
    StoreLittle32(info + 16, bitmap.bitDepth == 16 ? kCompressionBitFields : kCompressionRgb);
    StoreLittle32(info + 20, layout.imageBytes);
    StoreLittle32(info + 24, resolution(bitmap.xPelsPerMeter));
    StoreLittle32(info + 28, resolution(bitmap.yPelsPerMeter));
    StoreLittle32(info + 32, 0);
    StoreLittle32(info + 36, 0);
    return h;
}

// An indexed bitmap written without a palette gets the default one, and keeps it.
bool EnsurePalette(Bitmap& bitmap) {
    if (!IsIndexedDepth(bitmap.bitDepth) || !bitmap.palette.empty()) return true;
    try {
        bitmap.palette.assign(std::size_t{1} << bitmap.bitDepth, BgraPixel{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return bitmap.BuildDefaultPalette();
}

}  // namespace

bool Bitmap::WriteToFile(const char* path) {
    // Checked before the file is opened, so a bitmap that cannot be stored
    // leaves an existing file untouched.
    if (path == nullptr || !PlanFile(*this)) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(path, "wb"), &std::fclose);
    if (!stream) return false;
    const bool written = Write(stream.get());
    // Buffered bytes reach the file only at the close, so its result counts too.
    const bool closed = std::fclose(stream.release()) == 0;
    return written && closed;
}

bool Bitmap::Write(std::FILE* stream) {
    const std::optional<FileLayout> layout = PlanFile(*this);
    if (stream == nullptr || !layout || !EnsurePalette(*this)) return false;

    const auto headers = EncodeHeaders(*this, *layout);
    if (!WriteBytes(headers.data(), headers.size(), stream)) return false;
    if (IsIndexedDepth(bitDepth) && !WritePaletteSection(*this, stream)) return false;
    if (bitDepth == 16) return WriteSixteenBitSection(*this, stream);

    std::vector<std::uint8_t> row;
    std::unique_ptr<PaletteMatcher> matcher;
    try {
        // Zeroed once: encoders write only pixel bytes, so padding stays 0.
        row.assign(layout->rowBytes, 0);
        if (IsIndexedDepth(bitDepth)) matcher = std::make_unique<PaletteMatcher>(*this);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    for (int y = height - 1; y >= 0; --y) {
        bool encoded = false;
        switch (bitDepth) {
            case 24:
                encoded = WriteRow24(row, y);
                break;
            case 32:
                encoded = WriteRow32(row, y);
                break;
            default:
                encoded = WriteIndexedRow(*this, *matcher, row, y);
                break;
        }
        if (!encoded || !WriteBytes(row.data(), row.size(), stream)) return false;
    }
    return true;
}

}  // namespace bmpfx
