// Canvas::Negate: the colour negative, alpha kept.
#include <cstdint>

#include <bmpfx/canvas/canvas.h>

#include "parallel/for_each_range.h"
#include "point_tables.h"

namespace bmpfx {

// Tables that give the same bytes as Negate: the r, g and b entry for c is 255 - c (10 becomes
// 245), and the alpha entry for c is c itself.
ChannelTables NegateTables() {
    ChannelTables tables;
    for (int c = 0; c < 256; ++c) {
        const auto negative = static_cast<std::uint8_t>(255 - c);
        tables.r[c] = tables.g[c] = tables.b[c] = negative;
        tables.a[c] = static_cast<std::uint8_t>(c);
    }
    return tables;
}

// The pixels are changed in place, range by range, and alpha is left as it was.
void Canvas::Negate() {
    ForEachElement(pixels.data(), pixelCount, [](Rgba& p) {
        p.r = static_cast<std::uint8_t>(255 - p.r);
        p.g = static_cast<std::uint8_t>(255 - p.g);
        p.b = static_cast<std::uint8_t>(255 - p.b);
    });
}

}  // namespace bmpfx
