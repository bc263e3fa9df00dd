// Noise dither: each pixel is mixed half and half with a random colour, then
// reduced to n bits per colour channel.
#include <algorithm>
#include <array>
#include <cstdint>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

namespace bmpfx {
void Canvas::NoiseDither(int bits) {
    const ChannelTable level = QuantizeLevels(bits);
    const ChannelTable half = ScaleTable(0.5);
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
