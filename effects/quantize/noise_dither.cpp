// Noise dither: each pixel is mixed half and half with a random colour, then
// reduced to n bits per colour channel.
#include <algorithm>
#include <array>
#include <cstdint>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "tone/column_draws.h"

namespace bmpfx {
void Canvas::NoiseDither(int bits) {
    const ChannelTable level = QuantizeLevels(bits);
    const ChannelTable half = ScaleTable(0.5);
    const auto mix = [&](std::uint8_t c, std::uint8_t noise) {
        return level[std::min(half[c] + half[noise], 255)];
    };
    // The draws are consumed column by column, each column top to bottom: with
    // a given generator state, that order is what fixes the output. They are
    // drawn a strip of columns at a time and then used row by row.
    ForEachColumnStrip(*this, [&](const ColumnStrip& strip) {
        for (int y = strip.firstRow; y < strip.firstRow + strip.rows; ++y) {
            Rgba* row = &At(strip.first, y);
            for (int i = 0; i < strip.columns; ++i) {
                const Rgba noise = strip.Draw(i, y);
                Rgba& p = row[i];
                // The mixed alpha is drawn but never kept: Quantize makes it opaque.
                p = Rgba{mix(p.r, noise.r), mix(p.g, noise.g), mix(p.b, noise.b), 255};
            }
        }
    });
}

}  // namespace bmpfx
