#include "effects/tone/column_draws.h"

#include <bmpfx/canvas/color.h>

namespace bmpfx {

void DrawColors(Rgba* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = RandomColor();
}

}  // namespace bmpfx
