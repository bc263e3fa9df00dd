// Ordered dither: r, g and b reduced to n bits, each raised one level where the
// error of the reduction exceeds a threshold from a 4 x 4 matrix.
#include <algorithm>
#include <array>
#include <cstdint>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "parallel/for_each_range.h"
#include "quantize/ordered_dither_rows.h"

namespace bmpfx {
namespace {

// Entry for pixel (x, y) at (x mod 4) * 4 + (y mod 4): x picks the row of this
// table and y the column. Stored images depend on that orientation.
constexpr std::array<int, 16> OrderedDitherMatrix = {
    15, 7,  13, 5,   //
    3,  11, 1,  9,   //
    12, 4,  14, 6,   //
    0,  8,  2,  10,  //
};

}  // namespace

DitherTables OrderedDitherTables(int bits) {
    // Quantize and QuantizeStep clamp the count into 1..8; the threshold's shift
    // uses the same clamped count, so it is never negative.
    const int shift = 8 - std::clamp(bits, 1, 8);
    const float step = QuantizeStep(bits);
    const ChannelTable level = QuantizeLevels(bits);
    DitherTables dithered{};
    for (int k = 0; k < 16; ++k) {
        const int threshold = (OrderedDitherMatrix[k] << shift) / 16;
        for (int c = 0; c < 256; ++c) {
            const int q = level[c];
            // A level above the input counts as no error at all.
            const int error = std::max(c - q, 0);
            int value = q;
            if (error > threshold) {
                value = std::min(static_cast<int>(static_cast<float>(q) + step), 255);
            }
            dithered[k][c] = static_cast<std::uint8_t>(value);
        }
    }
    return dithered;
}

void DitherRow(const DitherTables& tables, int y, const Rgba* source, Rgba* out, int width) {
    for (int x = 0; x < width; ++x) {
        const ChannelTable& table = tables[static_cast<std::size_t>((x & 3) * 4 + (y & 3))];
        const Rgba p = source[x];
        out[x] = Rgba{table[p.r], table[p.g], table[p.b], p.a};
    }
}

void Canvas::OrderedDither(int bits) {
    const DitherTables dithered = OrderedDitherTables(bits);
    // Alpha keeps the value it had: only r, g and b are written.
    ForEachRowRange(height, width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            Rgba* row = &At(0, y);
            DitherRow(dithered, y, row, row, width);
        }
    });
}

}  // namespace bmpfx
