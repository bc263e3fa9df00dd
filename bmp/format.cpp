// Byte order of the header records, and the one checked conversion of header
// fields into sizes.
#include <bmpfx/bmp/format.h>

#include <bmpfx/bmp/read_result.h>
#include <bmpfx/limits.h>

#include "support/checked_size.h"

namespace bmpfx {
namespace {

// Swaps the two bytes, e.g. 0x4D42 becomes 0x424D.
std::uint16_t ByteSwap16(std::uint16_t value) {
    return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}

}  // namespace

// Reverses the four bytes, e.g. 0x11223344 becomes 0x44332211.
std::uint32_t ByteSwap32(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) |
           (value << 24);
}

// Each field is swapped at its own width. Calling this twice restores the record.
void BitmapFileHeader::SwapByteOrder() {
    bfType = ByteSwap16(bfType);
    bfSize = ByteSwap32(bfSize);
    bfReserved1 = ByteSwap16(bfReserved1);
    bfReserved2 = ByteSwap16(bfReserved2);
    bfOffBits = ByteSwap32(bfOffBits);
}

void BitmapInfoHeader::SwapByteOrder() {
    // Signed fields are swapped through their unsigned bit pattern, so the shifts act on the raw
    // bytes.
    const auto swapSigned = [](std::int32_t value) {
        return static_cast<std::int32_t>(ByteSwap32(static_cast<std::uint32_t>(value)));
    };
    biSize = ByteSwap32(biSize);
    biWidth = swapSigned(biWidth);
    biHeight = swapSigned(biHeight);
    biPlanes = ByteSwap16(biPlanes);
    biBitCount = ByteSwap16(biBitCount);
    biCompression = ByteSwap32(biCompression);
    biSizeImage = ByteSwap32(biSizeImage);
    biXPelsPerMeter = swapSigned(biXPelsPerMeter);
    biYPelsPerMeter = swapSigned(biYPelsPerMeter);
    biClrUsed = ByteSwap32(biClrUsed);
    biClrImportant = ByteSwap32(biClrImportant);
}

std::optional<std::uint32_t> CheckedRowBytes(std::int32_t width, std::int32_t height, int depth) {
    // Refuses non-positive sizes and depths outside 1 to 32.
    if (width < 1 || height < 1 || depth < 1 || depth > 32) return std::nullopt;
    // A row is below 2^34 bytes, so nothing here overflows 64 bits.
    if (!CheckedProduct(width, height, kMaxPixels)) return std::nullopt;
    const std::int64_t rowBytes = RowBytes(width, depth);
    // Ensures that rowBytes times height fits in 32 bits, without forming the product. For
    // example, a height of 200000 allows at most 21474 bytes a row.
    if (rowBytes > std::int64_t{UINT32_MAX} / height) return std::nullopt;
    return static_cast<std::uint32_t>(rowBytes);
}

}  // namespace bmpfx
