// Pixels stored as the rows of a 24- or 32-bit file store them. Private to
// the toolkit.
#pragma once

#include <cstddef>
#include <cstdint>

#include <bmpfx/canvas/rgba.h>

namespace bmpfx {

// Stores `count` pixels as a file row stores them: blue, green, red and, at
// four bytes a pixel, alpha.
template <int kBytes>
void StoreFileRow(const Rgba* in, std::size_t count, std::uint8_t* out) {
    for (std::size_t x = 0; x < count; ++x, out += kBytes) {
        out[0] = in[x].b;
        out[1] = in[x].g;
        out[2] = in[x].r;
        if constexpr (kBytes == 4) out[3] = in[x].a;
    }
}

}  // namespace bmpfx
