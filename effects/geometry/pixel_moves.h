// The exact turns and mirrors move every pixel whole from one place to
// another; each is a map from result positions to source positions that is
// linear in x and y. Private to the toolkit.
#pragma once

#include <cstddef>

#include <bmpfx/canvas/canvas.h>

namespace bmpfx {

// Result pixel (x, y) takes source element origin + x * stepX + y * stepY.
// stepX is 1 or -1 along a source row, or plus or minus the source width
// down a source column.
struct PixelMove {
    std::ptrdiff_t origin;
    std::ptrdiff_t stepX;
    std::ptrdiff_t stepY;
};

// A new canvas of width x height (the source's pixel count) filled by the
// move; the source is unchanged.
CanvasResult MovePixels(const Canvas& source, int width, int height, const PixelMove& move);

}  // namespace bmpfx
