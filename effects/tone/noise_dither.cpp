// Noise dither: each pixel is mixed half and half with a random colour, then
// reduced to n bits per colour channel.
#include <algorithm>
#include <array>
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/color.h"

namespace bmpfx {
namespace {

std::array<std::uint8_t, 256> LevelTable(int bits) {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const auto v = static_cast<std::uint8_t>(c);
        table[c] = Quantize(Rgba{v, v, v, 255}, bits).r;
    }
    return table;
}

}  // namespace

void Canvas::NoiseDither(int bits) {
    const std::array<std::uint8_t, 256> level = LevelTable(bits);
    std::array<std::uint8_t, 256> half{};
    for (int c = 0; c < 256; ++c)
        half[c] = ScaleChannel(static_cast<std::uint8_t>(c), 0.5);
    const auto mix = [&](std::uint8_t c, std::uint8_t noise) {
        return level[std::min(half[c] + half[noise], 255)];
    };
    // The draws are consumed column by column, each column top to bottom: with
    // a given generator state, that order is what fixes the output.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const Rgba noise = RandomColor();
            Rgba& p = At(x, y);
            // The mixed alpha is drawn but never kept: Quantize makes it opaque.
            p = Rgba{mix(p.r, noise.r), mix(p.g, noise.g), mix(p.b, noise.b), 255};
        }
    }
}

}  // namespace bmpfx
