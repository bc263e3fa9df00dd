// Pixels stored as the rows of a 24- or 32-bit file store them. Private to
// the toolkit.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <bmpfx/bitmap/rgba.h>

static_assert(sizeof(bmpfx::Rgba) == 4);

namespace bmpfx {

// Stores `count` pixels as a file row stores them: blue, green, red and, at
// four bytes a pixel, alpha.
template <int kBytes>
void StoreFileRow(const Rgba* in, std::size_t count, std::uint8_t* out) {
    static_assert(kBytes == 3 || kBytes == 4);
    if (count == 0) return;
    // Four bytes at a time, blue first. At three bytes a pixel the fourth
    // lands where the next pixel's blue goes and is overwritten by it; the
    // last pixel is stored byte by byte, so nothing past the row is touched.
    const std::size_t whole = kBytes == 4 ? count : count - 1;
    for (std::size_t x = 0; x < whole; ++x, out += kBytes) {
        if constexpr (std::endian::native == std::endian::little) {
            // Red and blue trade places: bytes 0 and 2 of the pixel.
            std::uint32_t rgba;
            std::memcpy(&rgba, &in[x], sizeof rgba);
            const std::uint32_t bgra =
                (rgba & 0xFF00FF00u) | (rgba >> 16 & 0xFFu) | (rgba & 0xFFu) << 16;
            std::memcpy(out, &bgra, sizeof bgra);
        } else {
            const std::uint8_t bgra[4] = {in[x].b, in[x].g, in[x].r, in[x].a};
            std::memcpy(out, bgra, sizeof bgra);
        }
    }
    if constexpr (kBytes == 3) {
        out[0] = in[whole].b;
        out[1] = in[whole].g;
        out[2] = in[whole].r;
    }
}

}  // namespace bmpfx
