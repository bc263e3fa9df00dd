// The Windows BMP file format as the codec reads and writes it: the two header
// records, the named constants of the format, and the size arithmetic of rows.
#pragma once

#include <cstdint>
#include <optional>

namespace bmpfx {

// The signature every file starts with, and the sizes of the file header, the
// 40-byte info header, both together (where the palette of a 40-byte header
// starts) and the three masks that may follow a 40-byte header.
inline constexpr std::uint16_t kBmpSignature = 19778;  // the bytes 'B' 'M', little-endian
inline constexpr int kFileHeaderSize = 14;
inline constexpr int kInfoHeaderSize = 40;
inline constexpr int kHeadersSize = kFileHeaderSize + kInfoHeaderSize;  // 54
inline constexpr int kBitFieldsMasksSize = 12;                          // three 32-bit masks

// Larger info headers (the later header versions) that carry their palette
// straight after themselves rather than at offset 54.
inline constexpr std::uint32_t kInfoHeaderV3Size = 52;
inline constexpr std::uint32_t kInfoHeaderV3AlphaSize = 56;
inline constexpr std::uint32_t kInfoHeaderV4Size = 108;
inline constexpr std::uint32_t kInfoHeaderV5Size = 124;

// The compression field's values: uncompressed, 8-bit and 4-bit run lengths,
// bit-field masks.
inline constexpr std::uint32_t kCompressionRgb = 0;
inline constexpr std::uint32_t kCompressionRle8 = 1;
inline constexpr std::uint32_t kCompressionRle4 = 2;
inline constexpr std::uint32_t kCompressionBitFields = 3;
// In a Windows header 4 and 5 mark an embedded JPEG or PNG image; in an OS/2
// 2.x header 3 is Huffman coding and 4 is 24-bit run lengths.
inline constexpr std::uint32_t kCompressionJpegOrRle24 = 4;
inline constexpr std::uint32_t kCompressionPng = 5;
inline constexpr std::uint32_t kCompressionAlphaBitFields = 6;

// The OS/2 core header: 16-bit sizes and 3-byte palette entries.
inline constexpr std::uint32_t kOs2CoreHeaderSize = 12;
// Sizes from 16 to 64 bytes, other than the Windows ones, are OS/2 2.x headers.
inline constexpr std::uint32_t kOs2V2MinHeaderSize = 16;
inline constexpr std::uint32_t kOs2V2MaxHeaderSize = 64;

// The resolution a new header holds.
inline constexpr std::int32_t kDefaultPelsPerMeter = 3780;  // 96 dots per inch

// The 14-byte file header, field by field as stored (little-endian): the
// signature, the file's size, two reserved fields and the offset of the
// pixel data.
struct BitmapFileHeader {
    // The fields in the file's order.
    std::uint16_t bfType = kBmpSignature;
    std::uint32_t bfSize = 0;
    std::uint16_t bfReserved1 = 0;
    std::uint16_t bfReserved2 = 0;
    std::uint32_t bfOffBits = 0;

    // Reverses the bytes of every multi-byte field (for a big-endian host).
    void SwapByteOrder();
};

// The 40-byte info header, field by field as stored (little-endian); a longer
// header starts with the same fields.
struct BitmapInfoHeader {
    // The fields in the file's order. A positive height stores the rows bottom-up,
    // a negative one top-down.
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = kCompressionRgb;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = kDefaultPelsPerMeter;
    std::int32_t biYPelsPerMeter = kDefaultPelsPerMeter;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;

    // Reverses the bytes of every multi-byte field (for a big-endian host).
    void SwapByteOrder();
};

// The value with its four bytes in the reverse order.
std::uint32_t ByteSwap32(std::uint32_t value);

// Info headers of the later Windows versions, whose palette follows them
// rather than offset 54.
constexpr bool HasPaletteAfterLongerHeader(std::uint32_t biSize) {
    return biSize == kInfoHeaderV3Size || biSize == kInfoHeaderV3AlphaSize ||
           biSize == kInfoHeaderV4Size || biSize == kInfoHeaderV5Size;
}

// Offsets into the file are unsigned 32-bit fields; differences between them
// wrap in 32 bits, as the format's own arithmetic does, before they are taken
// as signed counts.
constexpr std::int32_t SignedDifference(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a - b);
}

// Bytes in one stored pixel row: width * depth bits rounded up to whole bytes,
// then up to a multiple of 4. Computed in 64 bits, so it cannot overflow for
// any int width and depth up to 32.
constexpr std::int64_t RowBytes(std::int64_t width, std::int64_t depth) {
    return 4 * ((width * depth + 31) / 32);
}

// The one checked place where header fields become a size. Gives the row
// length when a width x height image at this depth is within the reader's
// limits: RowBytes x height fits in 32 bits and the image has at most
// kMaxPixels pixels. Nothing otherwise.
std::optional<std::uint32_t> CheckedRowBytes(std::int32_t width, std::int32_t height, int depth);

}  // namespace bmpfx
