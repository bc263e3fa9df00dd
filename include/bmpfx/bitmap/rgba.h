// The pixel of a canvas, which the BMP format also reads and writes.
#pragma once

#include <cstdint>

namespace bmpfx {

// Four 8-bit channels in the byte order r, g, b, a. The default is opaque black.
struct Rgba {
    // The channels, 0 to 255; alpha 255 is opaque.
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    // Equal when all four channels are.
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// The default pixel.
inline constexpr Rgba kOpaqueBlack{0, 0, 0, 255};
// What sampling returns outside a canvas, and the background that trimming cuts.
inline constexpr Rgba kOpaqueWhite{255, 255, 255, 255};
// What every new canvas starts as.
inline constexpr Rgba kBlankWhite{255, 255, 255, 0};

}  // namespace bmpfx
