// Posterization: every pixel reduced to n bits per colour channel.
#include <array>
#include <cstdint>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "parallel/for_each_range.h"
#include "point_tables.h"

namespace bmpfx {

ChannelTables PosterizeTables(int bits) {
    const ChannelTable level = QuantizeLevels(bits);
    ChannelTable opaque;
    opaque.fill(255);
    return ChannelTables{level, level, level, opaque};
}

void Canvas::Posterize(int bits) {
    const std::array<std::uint8_t, 256> level = QuantizeLevels(bits);
    // Quantize makes every alpha opaque.
    ForEachElement(pixels.data(), pixelCount, [&level](Rgba& p) {
        p = Rgba{level[p.r], level[p.g], level[p.b], 255};
    });
}

}  // namespace bmpfx
