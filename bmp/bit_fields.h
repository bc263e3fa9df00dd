// 32-bit pixels described by bit-field masks. Private to the BMP codec.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx {

// A field of `bits` bits (0 to 32) with value v, widened to eight bits as
// floor(v * 255 / (2^bits - 1) + 0.5), computed exactly in integers: 8-bit
// fields come out unchanged, and a field of no bits gives 0.
std::uint8_t ScaleBitField(std::uint32_t value, int bits);

// Whether a mask is one run of contiguous bits (or 0).
bool IsContiguousMask(std::uint32_t mask);

class BitFieldsDecoder {
  public:
    // Masks in the order red, green, blue, alpha. A zero mask gives 0 for its
    // channel. Nothing when a mask is not one run of contiguous bits.
    static std::optional<BitFieldsDecoder> Make(const std::array<std::uint32_t, 4>& masks);

    // Decodes `width` stored pixels of four little-endian bytes each.
    void DecodeRow(const std::uint8_t* row, BgraPixel* out, std::size_t width) const;

  private:
    // Fields up to this many bits are scaled through a table.
    static constexpr int kTableBits = 12;
    struct Field {
        std::uint32_t mask = 0;
        int shift = 0;
        int bits = 0;
        std::array<std::uint8_t, std::size_t{1} << kTableBits> table{};
    };
    static Field MakeField(std::uint32_t mask);
    std::uint8_t Channel(std::uint32_t pixel, const Field& field) const {
        const std::uint32_t value = (pixel & field.mask) >> field.shift;
        return field.bits <= kTableBits ? field.table[value] : ScaleBitField(value, field.bits);
    }

    std::array<Field, 4> fields_;
};

}  // namespace bmpfx
