// The pixel section of 16-bit files, with its bit-field masks, both ways.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx {

// Red, green and blue masks of a 16-bit file without bit fields: 5-5-5.
inline constexpr std::array<std::uint32_t, 3> kDefaultSixteenBitMasks{0x7C00, 0x03E0, 0x001F};

// Turns 16-bit values into red, green and blue, and alpha when asked. Each
// colour field is moved so that its top bits land in the low five bits, then
// multiplied by 8: five bits come out as multiples of 8 from 0 to 248, and
// wider fields lose their low bits. An alpha field of n bits is widened as
// 32-bit fields are, to floor(v * 255 / (2^n - 1) + 0.5).
class SixteenBitDecoder {
  public:
    // Masks in the order red, green, blue; only their low 16 bits count. So
    // for the alpha mask: when it is 0 there, or not one run of bits, alpha
    // keeps its value.
    explicit SixteenBitDecoder(const std::array<std::uint32_t, 3>& masks,
                               std::uint32_t alphaMask = 0);

    // Sets blue, green and red of the pixel, and alpha when there is an alpha
    // field; otherwise alpha keeps its value.
    void Decode(std::uint32_t value, BgraPixel& pixel) const {
        pixel.blue = Extract(value, channels_[2]);
        pixel.green = Extract(value, channels_[1]);
        pixel.red = Extract(value, channels_[0]);
        if (alphaBits_ > 0) pixel.alpha = ExtractAlpha(value);
    }

    // Decodes one stored row of which `got` bytes arrived (all of them in a
    // whole file) into `out`, `width` pixels. A pixel whose value is missing
    // takes the previous value, and a value cut after its first byte takes that
    // byte as its low byte; `value` carries the last value from row to row.
    void DecodeRow(const std::uint8_t* row, std::size_t got, BgraPixel* out, std::size_t width,
                   std::uint32_t& value) const;

  private:
    struct Channel {
        std::uint32_t mask;
        int shift;  // right shift when positive, left shift when negative
    };
    static std::uint8_t Extract(std::uint32_t value, Channel channel) {
        const std::uint32_t field = value & channel.mask;
        const std::uint32_t moved =
            channel.shift >= 0 ? field >> channel.shift : field << -channel.shift;
        return static_cast<std::uint8_t>(moved * 8);
    }
    std::uint8_t ExtractAlpha(std::uint32_t value) const;

    std::array<Channel, 3> channels_;
    std::uint32_t alphaMask_ = 0;
    int alphaShift_ = 0;
    int alphaBits_ = 0;  // 0: no alpha field
};

// Writes the 5-6-5 masks; false when a byte cannot be written.
bool WriteSixteenBitMasks(std::FILE* stream);

// Stores `width` pixels as a 5-6-5 row stores them, two bytes each.
void StoreSixteenBitRow(const BgraPixel* in, std::size_t width, std::uint8_t* out);

// Writes the 5-6-5 masks and every row; false when a byte cannot be written.
bool WriteSixteenBitSection(const Bitmap& bitmap, std::FILE* stream);

}  // namespace bmpfx
