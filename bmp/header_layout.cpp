/*
 * Maps the two BMP header records to and from their stored bytes through one table of field
 * offsets, so decoding and encoding cannot disagree on the layout. ForEachField hands each field,
 * with its byte offset, to a visitor. DecodeHeaders uses it to read each field little-endian from
 * a span, skipping fields the span does not wholly cover. EncodeHeaders uses it to write every
 * field into a fixed array of kHeadersSize bytes.
 */
#include "header_layout.h"

#include <cstddef>
#include <type_traits>

namespace bmpfx {
namespace {

// Calls visit(offset, field) for every field of both records, in file order.
// Works on const and mutable records alike.
template <typename File, typename Info, typename Visit>
void ForEachField(File& file, Info& info, Visit&& visit) {
    visit(0, file.bfType);
    visit(2, file.bfSize);
    visit(6, file.bfReserved1);
    visit(8, file.bfReserved2);
    visit(10, file.bfOffBits);
    // The info record's offsets count from the end of the file record.
    constexpr std::size_t at = kFileHeaderSize;
    visit(at + 0, info.biSize);
    visit(at + 4, info.biWidth);
    visit(at + 8, info.biHeight);
    visit(at + 12, info.biPlanes);
    visit(at + 14, info.biBitCount);
    visit(at + 16, info.biCompression);
    visit(at + 20, info.biSizeImage);
    visit(at + 24, info.biXPelsPerMeter);
    visit(at + 28, info.biYPelsPerMeter);
    visit(at + 32, info.biClrUsed);
    visit(at + 36, info.biClrImportant);
}

}  // namespace

void DecodeHeaders(std::span<const std::uint8_t> bytes, BitmapFileHeader& file,
                   BitmapInfoHeader& info) {
    ForEachField(file, info, [bytes](std::size_t offset, auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        // A field the span ends before, or ends inside, keeps its value. For example, a 9-byte
        // span sets bfType, bfSize and bfReserved1, but not bfReserved2.
        if (offset + sizeof(Field) > bytes.size()) return;
        std::make_unsigned_t<Field> value = 0;
        // Least significant byte first.
        for (std::size_t k = sizeof(Field); k-- > 0;) {
            value = static_cast<std::make_unsigned_t<Field>>((value << 8) | bytes[offset + k]);
        }
        // Converting back to the field type gives signed fields their two's-complement value.
        field = static_cast<Field>(value);
    });
}

std::array<std::uint8_t, kHeadersSize> EncodeHeaders(const BitmapFileHeader& file,
                                                     const BitmapInfoHeader& info) {
    std::array<std::uint8_t, kHeadersSize> bytes{};
    ForEachField(file, info, [&bytes](std::size_t offset, const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        auto value = static_cast<std::make_unsigned_t<Field>>(field);
        for (std::size_t k = 0; k < sizeof(Field); ++k) {
            // Writes the lowest byte first, so 0x4D42 is stored as 0x42, 0x4D.
            bytes[offset + k] = static_cast<std::uint8_t>(value & 0xFF);
            value = static_cast<std::make_unsigned_t<Field>>(value >> 8);
        }
    });
    return bytes;
}

}  // namespace bmpfx
