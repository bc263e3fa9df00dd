/*
 * Checks bit-field masks and turns them into per-channel decoders that widen each field to eight
 * bits. Make rejects any mask that is not one run of bits, then MakeField records each field's
 * shift and width and, for fields of up to twelve bits, fills a table with ScaleBitField results,
 * so DecodeRow only masks, shifts and looks up per pixel.
 */
#include "bit_fields.h"

#include <bit>

#include "little_endian.h"

namespace bmpfx {

bool IsContiguousMask(std::uint32_t mask) {
    if (mask == 0) return true;
    // Shifting out the trailing zeros leaves a run of ones only if adding one carries through all
    // of it: 0x0F0 gives 0xF, and 0xF & 0x10 is 0, while 0x50 gives 0x5, and 0x5 & 0x6 is 4.
    const std::uint32_t low = mask >> std::countr_zero(mask);
    return (low & (low + 1)) == 0;
}

std::optional<BitFieldsDecoder> BitFieldsDecoder::Make(const std::array<std::uint32_t, 4>& masks) {
    BitFieldsDecoder decoder;
    for (std::size_t i = 0; i < masks.size(); ++i) {
        if (!IsContiguousMask(masks[i])) return std::nullopt;
        decoder.fields_[i] = MakeField(masks[i]);
    }
    return decoder;
}

std::uint8_t ScaleBitField(std::uint32_t value, int bits) {
    if (bits == 0) return 0;
    const std::uint64_t maximum = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint8_t>((std::uint64_t{value} * 510 + maximum) / (2 * maximum));
}

BitFieldsDecoder::Field BitFieldsDecoder::MakeField(std::uint32_t mask) {
    Field field;
    if (mask == 0) return field;
    field.mask = mask;
    field.shift = std::countr_zero(mask);
    field.bits = std::popcount(mask);
    if (field.bits <= kTableBits) {
        for (std::uint32_t v = 0; v < (std::uint32_t{1} << field.bits); ++v)
            field.table[v] = ScaleBitField(v, field.bits);
    }
    return field;
}

void BitFieldsDecoder::DecodeRow(const std::uint8_t* row, BgraPixel* out, std::size_t width) const {
    for (std::size_t x = 0; x < width; ++x, row += 4) {
        const std::uint32_t pixel = LoadLittle32(row);
        out[x] = BgraPixel{Channel(pixel, fields_[2]), Channel(pixel, fields_[1]),
                           Channel(pixel, fields_[0]), Channel(pixel, fields_[3])};
    }
}

}  // namespace bmpfx
