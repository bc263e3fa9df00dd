// Canvas::AddNoise: a random colour, scaled by an amount, added to every pixel.
#include <algorithm>
#include <array>
#include <cstdint>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "effects/tone/column_draws.h"

namespace bmpfx {

// Every pixel takes exactly four draws, whatever the amount, and they are
// drawn down each column in turn: which pixel gets which draws is part of the
// result. The draws of a strip of columns are made first, in that order, and
// then added row by row, which reads the pixels in storage order.
void Canvas::AddNoise(double amount) {
    // A drawn channel can take only 256 values: scaling them once up front
    // gives the same bytes as scaling every draw.
    const ChannelTable scaled = ScaleTable(amount);
    const bool changesAnything =
        std::any_of(scaled.begin(), scaled.end(), [](std::uint8_t v) { return v != 0; });
    // A zero or negative amount adds nothing, but the generator still advances
    // as it would otherwise.
    ForEachColumnStrip(*this, [&](const ColumnStrip& strip) {
        if (!changesAnything) return;
        for (int y = strip.firstRow; y < strip.firstRow + strip.rows; ++y) {
            Rgba* row = &At(strip.first, y);
            for (int i = 0; i < strip.columns; ++i) {
                const Rgba drawn = strip.Draw(i, y);
                const Rgba noise{scaled[drawn.r], scaled[drawn.g], scaled[drawn.b],
                                 scaled[drawn.a]};
                row[i] = AddSaturate(row[i], noise);
            }
        }
    });
}

}  // namespace bmpfx
