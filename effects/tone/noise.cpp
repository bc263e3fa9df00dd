// Canvas::AddNoise: a random colour, scaled by an amount, added to every pixel.
#include <algorithm>
#include <array>
#include <cstdint>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

namespace bmpfx {

// The scan runs down each column in turn and every pixel takes exactly four
// draws, whatever the amount: which pixel gets which draws is part of the
// result, so the order stays column by column.
void Canvas::AddNoise(double amount) {
    // A drawn channel can take only 256 values: scaling them once up front
    // gives the same bytes as scaling every draw.
    const ChannelTable scaled = ScaleTable(amount);
    const bool changesAnything =
        std::any_of(scaled.begin(), scaled.end(), [](std::uint8_t v) { return v != 0; });
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const Rgba drawn = RandomColor();
            // A zero or negative amount adds nothing, but the generator still
            // advances as it would otherwise.
            if (!changesAnything) continue;
            const Rgba noise{scaled[drawn.r], scaled[drawn.g], scaled[drawn.b], scaled[drawn.a]};
            Rgba& p = At(x, y);
            p = AddSaturate(p, noise);
        }
    }
}

}  // namespace bmpfx
