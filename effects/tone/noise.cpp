// Canvas::AddNoise: a random colour, scaled by an amount, added to every pixel.
#include "effects/tone/noise.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "tone/column_draws.h"

namespace bmpfx {
namespace {

// Adds a strip's draws, scaled, to the pixels they belong to, row by row,
// which reads the pixels in storage order.
class NoiseAdder {
  public:
    // A drawn channel can take only 256 values: scaling them once up front
    // gives the same bytes as scaling every draw.
    explicit NoiseAdder(double amount)
        : scaled_(ScaleTable(amount)),
          changesAnything_(
              std::any_of(scaled_.begin(), scaled_.end(), [](std::uint8_t v) { return v != 0; })) {}

    void Apply(Canvas& canvas, const ColumnStrip& strip) const {
        // A zero or negative amount adds nothing, but the generator still
        // advances as it would otherwise.
        if (!changesAnything_) return;
        for (int y = strip.firstRow; y < strip.firstRow + strip.rows; ++y) {
            Rgba* row = &canvas.At(strip.first, y);
            for (int i = 0; i < strip.columns; ++i) {
                const Rgba drawn = strip.Draw(i, y);
                const Rgba noise{scaled_[drawn.r], scaled_[drawn.g], scaled_[drawn.b],
                                 scaled_[drawn.a]};
                row[i] = AddSaturate(row[i], noise);
            }
        }
    }

  private:
    ChannelTable scaled_;
    bool changesAnything_;
};

}  // namespace

// Every pixel takes exactly four draws, whatever the amount, and they are
// drawn down each column in turn: which pixel gets which draws is part of the
// result. The draws of a strip of columns are made first, in that order, and
// then added.
void Canvas::AddNoise(double amount) {
    const NoiseAdder adder(amount);
    ForEachColumnStrip(*this, [&](const ColumnStrip& strip) { adder.Apply(*this, strip); });
}

CanvasResult MakeWithNoise(int width, int height, double amount, CanvasMaker make, void* context) {
    const NoiseAdder adder(amount);
    std::optional<CanvasResult> made;
    bool fits = false;
    const bool applied = ForEachColumnStripAhead(
        width, height,
        [&] {
            made.emplace(make(context));
            fits = *made && (**made).width == width && (**made).height == height;
            return fits;
        },
        [&](const ColumnStrip& strip) { adder.Apply((**made), strip); });
    if (!applied && made && *made && !fits) (**made).AddNoise(amount);
    return std::move(*made);
}

}  // namespace bmpfx
