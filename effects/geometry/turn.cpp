// Canvas::Turn: exact quarter turns, clockwise.
#include <cstddef>

#include <bmpfx/canvas/canvas.h>

#include "geometry/pixel_moves.h"

namespace bmpfx {

CanvasResult Canvas::Turn(int degrees) const {
    const std::ptrdiff_t w = width;
    const std::ptrdiff_t h = height;
    switch (degrees) {
        case 90:  // the bottom-left corner comes to the top left
            return MovePixels(*this, height, width, PixelMove{(h - 1) * w, -w, 1});
        case 180:
            return MovePixels(*this, width, height, PixelMove{w * h - 1, -1, -w});
        case 270:  // the top-right corner comes to the top left
            return MovePixels(*this, height, width, PixelMove{w - 1, w, -1});
        default:
            return CanvasError::kUnknownMode;
    }
}

}  // namespace bmpfx
