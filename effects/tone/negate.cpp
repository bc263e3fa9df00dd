// Canvas::Negate: the colour negative, alpha kept.
#include <cstdint>

#include <bmpfx/canvas/canvas.h>

#include "parallel/for_each_range.h"

namespace bmpfx {

void Canvas::Negate() {
    ForEachElement(pixels.data(), pixelCount, [](Rgba& p) {
        p.r = static_cast<std::uint8_t>(255 - p.r);
        p.g = static_cast<std::uint8_t>(255 - p.g);
        p.b = static_cast<std::uint8_t>(255 - p.b);
    });
}

}  // namespace bmpfx
