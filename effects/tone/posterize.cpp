// Posterization: every pixel reduced to n bits per colour channel.
#include <array>
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/color.h"

namespace bmpfx {
namespace {

// Quantize treats r, g and b alike and each by itself: one table of levels,
// made by Quantize itself, serves all three.
std::array<std::uint8_t, 256> LevelTable(int bits) {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const auto v = static_cast<std::uint8_t>(c);
        table[c] = Quantize(Rgba{v, v, v, 255}, bits).r;
    }
    return table;
}

}  // namespace

void Canvas::Posterize(int bits) {
    const std::array<std::uint8_t, 256> level = LevelTable(bits);
    // Quantize makes every alpha opaque.
    for (Rgba& p : pixels)
        p = Rgba{level[p.r], level[p.g], level[p.b], 255};
}

}  // namespace bmpfx
