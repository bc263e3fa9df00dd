// Loading a BMP file into a Bitmap: header checks, palette or masks, gap, and
// the pixel rows, stored bottom-up.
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

#include "bmp/stream_io.h"
#include "bmp/strict_checks.h"
#include "header_layout.h"
#include "little_endian.h"
#include "palette_section.h"
#include "parallel/for_each_range.h"
#include "sixteen_bit.h"

namespace bmpfx {
namespace {

// Every failure but a wrong signature leaves a 1 x 1 bitmap at 1 bit per
// pixel, so a failed load never leaves a half-filled image behind.
ReadResult Reset(Bitmap& bitmap, ReadResult why) {
    bitmap.SetSize(1, 1);
    bitmap.SetBitDepth(1);
    return why;
}

bool IsSupportedDepth(int depth) {
    return IsIndexedDepth(depth) || depth == 16 || depth == 24 || depth == 32;
}

}  // namespace

ReadResult CheckStrictHeaders(const BitmapFileHeader&, const BitmapInfoHeader& info) {
    const std::uint32_t compression = info.biCompression;
    const int depth = info.biBitCount;
    if (compression == kCompressionRle8 || compression == kCompressionRle4 ||
        compression > kCompressionBitFields ||
        (compression == kCompressionBitFields && depth != 16)) {
        return ReadResult::kUnsupportedCompression;
    }
    if (!IsSupportedDepth(depth)) return ReadResult::kUnsupportedDepth;
    if (info.biWidth < 1 || info.biHeight < 1) return ReadResult::kBadDimensions;
    if (!CheckedRowBytes(info.biWidth, info.biHeight, depth)) return ReadResult::kTooLarge;
    return ReadResult::kOk;
}

std::optional<ImageSize> PeekStrictSize(std::FILE* stream) {
    if (stream == nullptr || std::fseek(stream, 0, SEEK_SET) != 0) return std::nullopt;
    std::array<std::uint8_t, kHeadersSize> headers{};
    const std::size_t got = std::fread(headers.data(), 1, headers.size(), stream);
    if (std::fseek(stream, 0, SEEK_SET) != 0 || got < headers.size() ||
        LoadLittle16(headers.data()) != kBmpSignature) {
        return std::nullopt;
    }
    BitmapFileHeader file;
    BitmapInfoHeader info;
    DecodeHeaders(headers, file, info);
    if (CheckStrictHeaders(file, info) != ReadResult::kOk) return std::nullopt;
    return ImageSize{info.biWidth, info.biHeight};
}

bool Bitmap::ReadFromFile(const char* path) {
    return Read(path) == ReadResult::kOk;
}

ReadResult Bitmap::Read(const char* path) {
    const FileHandle stream = OpenForReading(path);
    if (!stream) return Reset(*this, ReadResult::kCannotOpen);
    return Read(stream.get());
}

ReadResult Bitmap::Read(std::FILE* stream) {
    if (stream == nullptr) return Reset(*this, ReadResult::kCannotOpen);

    // Both headers in one read. A file shorter than the signature passes the
    // signature test and fails as a short header.
    std::array<std::uint8_t, kHeadersSize> headers{};
    const std::size_t got =
        std::feof(stream) != 0 ? 0 : std::fread(headers.data(), 1, headers.size(), stream);
    if (got >= 2 && LoadLittle16(headers.data()) != kBmpSignature) return ReadResult::kNotBmp;
    if (got < headers.size()) {
        // A folder opens like a file on some systems and fails at the first read.
        return Reset(*this, std::ferror(stream) != 0 ? ReadResult::kCannotOpen
                                                     : ReadResult::kTruncatedHeader);
    }

    BitmapFileHeader file;
    BitmapInfoHeader info;
    DecodeHeaders(headers, file, info);

    // Taken before the checks below, so a refused file still leaves its resolution.
    xPelsPerMeter = info.biXPelsPerMeter;
    yPelsPerMeter = info.biYPelsPerMeter;

    const ReadResult verdict = CheckStrictHeaders(file, info);
    if (verdict != ReadResult::kOk) return Reset(*this, verdict);
    const std::uint32_t compression = info.biCompression;
    const int depth = info.biBitCount;
    if (!SetBitDepth(depth)) return Reset(*this, ReadResult::kTooLarge);  // no memory for a palette
    const std::optional<std::uint32_t> rowBytes =
        CheckedRowBytes(info.biWidth, info.biHeight, depth);
    if (!rowBytes) return Reset(*this, ReadResult::kTooLarge);
    std::vector<std::uint8_t> row;
    try {
        row.resize(*rowBytes);
    } catch (const std::bad_alloc&) {
        return Reset(*this, ReadResult::kTooLarge);
    } catch (const std::length_error&) {
        return Reset(*this, ReadResult::kTooLarge);
    }
    if (!SetSize(info.biWidth, info.biHeight)) return Reset(*this, ReadResult::kTooLarge);

    std::int32_t gap = SignedDifference(file.bfOffBits, kHeadersSize);
    if (IsIndexedDepth(depth)) {
        std::uint32_t paletteOffset = kHeadersSize;
        if (HasPaletteAfterLongerHeader(info.biSize)) {
            SkipBytes(info.biSize - kInfoHeaderSize, stream);
            paletteOffset = kFileHeaderSize + info.biSize;
        }
        ReadPaletteSection(*this, SignedDifference(file.bfOffBits, paletteOffset), stream);
        // The gap follows a full palette, however many entries were stored.
        const std::uint32_t fullPalette = std::uint32_t{4} << depth;
        gap = SignedDifference(file.bfOffBits, paletteOffset + fullPalette);
    } else if (depth == 16 && compression == kCompressionBitFields) {
        gap = SignedDifference(file.bfOffBits, kHeadersSize + kBitFieldsMasksSize);
    }
    if (gap < 0) gap = 0;

    if (depth == 16) {
        ReadSixteenBitSection(*this, compression == kCompressionBitFields, gap, row, stream);
        return ReadResult::kOk;
    }
    if (gap > 0) SkipBytes(static_cast<std::uint32_t>(gap), stream);

    bool (Bitmap::*decode)(std::span<const std::uint8_t>, int) = &Bitmap::ReadRow24;
    switch (depth) {
        case 1:
            decode = &Bitmap::ReadRow1;
            break;
        case 4:
            decode = &Bitmap::ReadRow4;
            break;
        case 8:
            decode = &Bitmap::ReadRow8;
            break;
        case 32:
            decode = &Bitmap::ReadRow32;
            break;
        default:
            break;
    }
    // Rows are read a band at a time, with one call each, and a band's rows
    // are decoded side by side. A file that ends inside the rows still loads:
    // the rows it lacks, at the top of the image, stay white.
    const std::size_t rowSize = row.size();
    const int bandRows = BandRows(rowSize, height);
    try {
        row.resize(rowSize * static_cast<std::size_t>(bandRows));
    } catch (const std::bad_alloc&) {
        row.resize(rowSize);
    }
    const int rowsPerRead = static_cast<int>(row.size() / rowSize);
    for (int top = height - 1; top >= 0; top -= rowsPerRead) {
        const int wanted = std::min(rowsPerRead, top + 1);
        const std::size_t got =
            std::fread(row.data(), 1, rowSize * static_cast<std::size_t>(wanted), stream);
        const int whole = static_cast<int>(got / rowSize);
        ForEachRowRange(whole, width, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const std::span<const std::uint8_t> stored(
                    row.data() + static_cast<std::size_t>(i) * rowSize, rowSize);
                (this->*decode)(stored, top - i);
            }
        });
        if (whole < wanted) break;
    }
    return ReadResult::kOk;
}

}  // namespace bmpfx
