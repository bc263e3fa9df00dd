// 32-bit pixels described by bit-field masks. Private to the BMP codec.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx {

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
    static std::uint8_t Scale(std::uint32_t value, int bits);
    std::uint8_t Channel(std::uint32_t pixel, const Field& field) const {
        const std::uint32_t value = (pixel & field.mask) >> field.shift;
        return field.bits <= kTableBits ? field.table[value] : Scale(value, field.bits);
    }

    std::array<Field, 4> fields_;
};

}  // namespace bmpfx
