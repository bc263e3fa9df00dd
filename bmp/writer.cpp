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

#include "bmp/stream_io.h"
#include "bmp/true_colour_writer.h"
#include "header_layout.h"
#include "palette_matcher.h"
#include "palette_section.h"
#include "parallel/each_item.h"
#include "parallel/for_each_range.h"
#include "parallel/in_order.h"
#include "row_codecs.h"
#include "sixteen_bit.h"
#include "support/checked_size.h"
#include "support/files.h"
#include "support/large_buffer.h"

namespace bmpfx {
namespace {

// Bands held at once: encoded ahead of the one being written.
constexpr int kWriteSlots = 4;

struct FileLayout {
    std::uint32_t rowBytes;
    std::uint32_t paletteBytes;  // colour table, or the three masks at 16 bits
    std::uint32_t imageBytes;
};

// The sizes the headers record. Nothing when the image cannot be stored: a
// depth the format lacks, or a file larger than its 32-bit size fields can
// describe.
std::optional<FileLayout> PlanFile(const ImageShape& shape) {
    const int depth = shape.depth;
    if (!IsIndexedDepth(depth) && depth != 16 && depth != 24 && depth != 32) return std::nullopt;
    if (shape.width < 1 || shape.height < 1) return std::nullopt;
    // Whole numbers throughout: the same values as the byte count of a row
    // taken as ceil(depth / 8 x width) and padded to a multiple of 4.
    const std::int64_t rowBytes = RowBytes(shape.width, depth);
    const std::int64_t paletteBytes = IsIndexedDepth(depth) ? (std::int64_t{4} << depth)
                                      : depth == 16         ? kBitFieldsMasksSize
                                                            : 0;
    const std::int64_t room = std::int64_t{UINT32_MAX} - kHeadersSize - paletteBytes;
    if (rowBytes > room / shape.height) return std::nullopt;
    const std::int64_t imageBytes = rowBytes * shape.height;
    return FileLayout{static_cast<std::uint32_t>(rowBytes),
                      static_cast<std::uint32_t>(paletteBytes),
                      static_cast<std::uint32_t>(imageBytes)};
}

ImageShape ShapeOf(const Bitmap& bitmap) {
    return ImageShape{bitmap.width, bitmap.height, bitmap.bitDepth, bitmap.xPelsPerMeter,
                      bitmap.yPelsPerMeter};
}

// As above for a bitmap, whose grid must also agree with its fields.
std::optional<FileLayout> PlanFile(const Bitmap& bitmap) {
    const std::int64_t pixelCount = std::int64_t{bitmap.width} * bitmap.height;
    if (pixelCount < 1 || bitmap.pixels.size() != static_cast<std::uint64_t>(pixelCount)) {
        return std::nullopt;
    }
    return PlanFile(ShapeOf(bitmap));
}

std::array<std::uint8_t, kHeadersSize> StoredHeaders(const ImageShape& shape,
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
    info.biWidth = shape.width;
    info.biHeight = shape.height;  // positive: bottom-up
    info.biBitCount = static_cast<std::uint16_t>(shape.depth);
    info.biCompression = shape.depth == 16 ? kCompressionBitFields : kCompressionRgb;
    info.biSizeImage = layout.imageBytes;
    info.biXPelsPerMeter = resolution(shape.xPelsPerMeter);
    info.biYPelsPerMeter = resolution(shape.yPelsPerMeter);
    return EncodeHeaders(file, info);
}

using BandBuffers = std::vector<std::uint8_t, UnclearedAllocator<std::uint8_t>>;

// Room for `rows` stored rows of the image, in fresh memory faulted in at
// once (under virtual machines a page faulted in on first touch costs
// microseconds), with each row's padding zeroed: encoders write only pixel
// bytes, so the padding stays 0.
bool ReserveBands(BandBuffers& buffer, const ImageShape& shape, std::size_t rowBytes,
                  std::size_t rows) {
    // Below rowBytes, which fits: formed in 64 bits, where it cannot wrap.
    const auto pixelBytes =
        static_cast<std::size_t>((std::int64_t{shape.width} * shape.depth + 7) / 8);
    const std::optional<std::size_t> bytes = CheckedBytes(rows, rowBytes);
    if (!bytes) return false;
    try {
        ReserveFresh(buffer, *bytes, RunSplit);
        buffer.resize(*bytes);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    for (std::size_t row = 0; row < rows; ++row)
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(row * rowBytes + pixelBytes),
                  buffer.begin() + static_cast<std::ptrdiff_t>((row + 1) * rowBytes), 0);
    return true;
}

// Writes the pixel rows, bottom-up: they are encoded a band at a time and
// written with one call per band, as a call per row costs more than encoding
// it. encode(y, row) fills stored row `row` from grid row y and returns false
// when it cannot. With `parallel`, encode must not fail: bands are encoded on
// the toolkit's threads while the ones before them are written.
template <typename Encode>
bool WriteRowBands(std::FILE* stream, const ImageShape& shape, std::size_t rowBytes, bool parallel,
                   Encode&& encode) {
    const int height = shape.height;
    const int bandRows = BandRows(rowBytes, height);
    const int bands = (height + bandRows - 1) / bandRows;
    const std::size_t bandBytes = rowBytes * static_cast<std::size_t>(bandRows);
    int slots = parallel ? std::min(bands, kWriteSlots) : 1;
    BandBuffers buffers;
    const auto rowsIn = [bandRows](int bands) {
        return static_cast<std::size_t>(bandRows) * static_cast<std::size_t>(bands);
    };
    if (!ReserveBands(buffers, shape, rowBytes, rowsIn(slots))) {
        slots = 1;
        if (!ReserveBands(buffers, shape, rowBytes, rowsIn(1))) return false;
    }
    // Band b holds the stored rows from b * bandRows on; stored row i is grid
    // row height - 1 - i, as the file runs bottom-up.
    const auto rowsOf = [&](int band) { return std::min(bandRows, height - band * bandRows); };
    const auto storedRow = [&](int slot, int i) {
        return std::span<std::uint8_t>(buffers.data() + static_cast<std::size_t>(slot) * bandBytes +
                                           static_cast<std::size_t>(i) * rowBytes,
                                       rowBytes);
    };
    if (!parallel) {
        for (int band = 0; band < bands; ++band) {
            const int top = height - 1 - band * bandRows;
            for (int i = 0; i < rowsOf(band); ++i) {
                if (!encode(top - i, storedRow(0, i))) return false;
            }
            if (!WriteBytes(buffers.data(), rowBytes * static_cast<std::size_t>(rowsOf(band)),
                            stream))
                return false;
        }
        return true;
    }
    return MakeAndUseInOrder(
        bands, slots,
        [&](int band, int slot) {
            const int top = height - 1 - band * bandRows;
            for (int i = 0; i < rowsOf(band); ++i)
                encode(top - i, storedRow(slot, i));
        },
        [&](int band, int slot) {
            return WriteBytes(storedRow(slot, 0).data(),
                              rowBytes * static_cast<std::size_t>(rowsOf(band)), stream);
        });
}

// Opens the file, has `write` fill it, and closes it; false when any step fails.
template <typename Write>
bool WriteFile(const char* path, Write&& write) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(OpenStream(path, "wb"), &std::fclose);
    if (!stream) return false;
    const bool written = write(stream.get());
    // Buffered bytes reach the file only at the close, so its result counts too.
    const bool closed = std::fclose(stream.release()) == 0;
    return written && closed;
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
    return WriteFile(path, [this](std::FILE* stream) { return Write(stream); });
}

bool Bitmap::Write(std::FILE* stream) {
    const std::optional<FileLayout> layout = PlanFile(*this);
    if (stream == nullptr || !layout || !EnsurePalette(*this)) return false;

    const ImageShape shape = ShapeOf(*this);
    const auto headers = StoredHeaders(shape, *layout);
    if (!WriteBytes(headers.data(), headers.size(), stream)) return false;
    if (IsIndexedDepth(bitDepth) && !WritePaletteSection(*this, stream)) return false;
    if (bitDepth == 16) return WriteSixteenBitSection(*this, stream);

    if (IsIndexedDepth(bitDepth)) {
        std::unique_ptr<PaletteMatcher> matcher;
        try {
            matcher = std::make_unique<PaletteMatcher>(*this);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // The matcher learns as it goes, so indexed rows stay on this thread.
        return WriteRowBands(stream, shape, layout->rowBytes, false,
                             [&](int y, std::span<std::uint8_t> row) {
                                 return WriteIndexedRow(*this, *matcher, row, y);
                             });
    }
    return WriteRowBands(stream, shape, layout->rowBytes, true,
                         [this](int y, std::span<std::uint8_t> row) {
                             return bitDepth == 24 ? WriteRow24(row, y) : WriteRow32(row, y);
                         });
}

bool WriteTrueColourFile(const char* path, const ImageShape& shape, const TrueColourRow& encode) {
    if (shape.depth != 24 && shape.depth != 32) return false;
    const std::optional<FileLayout> layout = PlanFile(shape);
    if (path == nullptr || !layout) return false;
    return WriteFile(path, [&](std::FILE* stream) {
        const auto headers = StoredHeaders(shape, *layout);
        return WriteBytes(headers.data(), headers.size(), stream) &&
               WriteRowBands(stream, shape, layout->rowBytes, true,
                             [&encode](int y, std::span<std::uint8_t> row) {
                                 encode(y, row.data());
                                 return true;
                             });
    });
}

bool WriteBandedFile(const char* path, const ImageShape& shape, const Bitmap& paletteOf, int slots,
                     const TrueColourBand& encode) {
    const std::optional<FileLayout> layout = PlanFile(shape);
    if (path == nullptr || !layout || slots < 1) return false;
    const std::size_t rowBytes = layout->rowBytes;
    const int height = shape.height;
    const int bandRows = BandRows(rowBytes, height);
    const int bands = (height + bandRows - 1) / bandRows;
    const std::size_t bandBytes = rowBytes * static_cast<std::size_t>(bandRows);
    slots = std::min(slots, bands);
    BandBuffers buffers;
    if (!ReserveBands(buffers, shape, rowBytes,
                      static_cast<std::size_t>(bandRows) * static_cast<std::size_t>(slots)))
        return false;
    std::vector<char> made(static_cast<std::size_t>(slots), 0);
    const auto rowsOf = [&](int band) { return std::min(bandRows, height - band * bandRows); };
    const auto bandIn = [&](int slot) {
        return buffers.data() + static_cast<std::size_t>(slot) * bandBytes;
    };
    return WriteFile(path, [&](std::FILE* stream) {
        const auto headers = StoredHeaders(shape, *layout);
        if (!WriteBytes(headers.data(), headers.size(), stream)) return false;
        if (IsIndexedDepth(shape.depth) && !WritePaletteSection(paletteOf, stream)) return false;
        if (shape.depth == 16 && !WriteSixteenBitMasks(stream)) return false;
        // A regular file takes each band at its own offset, so each thread
        // writes the bands it makes: a band handed to another thread to be
        // written costs more in its copying between the processors' caches
        // than making it did.
        const int fd = DescriptorOf(stream);
        FileKind kind;
        if (std::fflush(stream) == 0 && fd >= 0 && DescribeFile(fd, kind) && kind.regular) {
            const std::int64_t rowsStart = CurrentOffset(fd);
            if (rowsStart < 0) return false;
            const auto pixelStart = static_cast<std::uint64_t>(rowsStart);
            return ForEachItemInOwnSlot(bands, slots, [&](int band, int slot) {
                return encode(slot, band * bandRows, rowsOf(band), bandIn(slot), rowBytes) &&
                       WriteAllAt(fd, bandIn(slot),
                                  rowBytes * static_cast<std::size_t>(rowsOf(band)),
                                  pixelStart +
                                      std::uint64_t{bandBytes} * static_cast<std::uint64_t>(band));
            });
        }
        return MakeAndUseInOrder(
            bands, slots,
            [&](int band, int slot) {
                made[static_cast<std::size_t>(slot)] =
                    encode(slot, band * bandRows, rowsOf(band), bandIn(slot), rowBytes);
            },
            [&](int band, int slot) {
                return made[static_cast<std::size_t>(slot)] != 0 &&
                       WriteBytes(bandIn(slot), rowBytes * static_cast<std::size_t>(rowsOf(band)),
                                  stream);
            });
    });
}

}  // namespace bmpfx
