// Storing a Bitmap as a BMP file at its depth, rows bottom-up.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/format.h>

#include "bmp/header_layout.h"
#include "bmp/palette_matcher.h"
#include "bmp/palette_section.h"
#include "bmp/row_codecs.h"
#include "bmp/sixteen_bit.h"
#include "bmp/stream_io.h"
#include "parallel/for_each_range.h"

namespace bmpfx {
namespace {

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

std::array<std::uint8_t, kHeadersSize> StoredHeaders(const Bitmap& bitmap,
                                                     const FileLayout& layout) {
    // An unset resolution is stored as 96 dots per inch; the bitmap keeps its 0.
    const auto resolution = [](int pelsPerMeter) {
        return pelsPerMeter == 0 ? kDefaultPelsPerMeter : pelsPerMeter;
    };
    BitmapFileHeader file;
    file.bfOffBits = layout.paletteBytes + kHeadersSize;
    file.bfSize = file.bfOffBits + layout.imageBytes;
    BitmapInfoHeader info;
    info.biSize = kInfoHeaderSize;
    info.biWidth = bitmap.width;
    info.biHeight = bitmap.height;  // positive: bottom-up
    info.biBitCount = static_cast<std::uint16_t>(bitmap.bitDepth);
    info.biCompression = bitmap.bitDepth == 16 ? kCompressionBitFields : kCompressionRgb;
    info.biSizeImage = layout.imageBytes;
    info.biXPelsPerMeter = resolution(bitmap.xPelsPerMeter);
    info.biYPelsPerMeter = resolution(bitmap.yPelsPerMeter);
    return EncodeHeaders(file, info);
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

    const auto headers = StoredHeaders(*this, *layout);
    if (!WriteBytes(headers.data(), headers.size(), stream)) return false;
    if (IsIndexedDepth(bitDepth) && !WritePaletteSection(*this, stream)) return false;
    if (bitDepth == 16) return WriteSixteenBitSection(*this, stream);

    // Rows are encoded a band at a time into one buffer and written with one
    // call per band: a call per row costs more than encoding it.
    const std::size_t rowBytes = layout->rowBytes;
    const int bandRows =
        static_cast<int>(std::clamp<std::size_t>(kBandBytes / rowBytes, 1, height));
    std::vector<std::uint8_t> band;
    std::unique_ptr<PaletteMatcher> matcher;
    try {
        // Zeroed once: encoders write only pixel bytes, so padding stays 0.
        band.assign(rowBytes * static_cast<std::size_t>(bandRows), 0);
        if (IsIndexedDepth(bitDepth)) matcher = std::make_unique<PaletteMatcher>(*this);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    // Stored row i of a band holds grid row `top - i`: the file runs bottom-up.
    for (int top = height - 1; top >= 0; top -= bandRows) {
        const int count = std::min(bandRows, top + 1);
        const auto storedRow = [&](int i) {
            return std::span<std::uint8_t>(band.data() + static_cast<std::size_t>(i) * rowBytes,
                                           rowBytes);
        };
        bool encoded = true;
        if (matcher) {
            // The matcher learns as it goes, so indexed rows stay on this thread.
            for (int i = 0; i < count && encoded; ++i)
                encoded = WriteIndexedRow(*this, *matcher, storedRow(i), top - i);
        } else {
            ForEachRowRange(count, width, [&](int begin, int end) {
                for (int i = begin; i < end; ++i) {
                    if (bitDepth == 24) {
                        WriteRow24(storedRow(i), top - i);
                    } else {
                        WriteRow32(storedRow(i), top - i);
                    }
                }
            });
        }
        if (!encoded ||
            !WriteBytes(band.data(), rowBytes * static_cast<std::size_t>(count), stream))
            return false;
    }
    return true;
}

}  // namespace bmpfx
