// Canvas::Flip and Canvas::Flop: mirror images, top to bottom and left to right.
#include <cstddef>

#include <bmpfx/canvas/canvas.h>

#include "geometry/pixel_moves.h"

namespace bmpfx {

CanvasResult Canvas::Flip() const {
    const std::ptrdiff_t w = width;
    return MovePixels(*this, width, height, PixelMove{(height - 1) * w, 1, -w});
}

CanvasResult Canvas::Flop() const {
    const std::ptrdiff_t w = width;
    return MovePixels(*this, width, height, PixelMove{w - 1, -1, w});
}

}  // namespace bmpfx
