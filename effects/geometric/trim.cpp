// Canvas::Trim: cuts a canvas down to the box around everything not opaque white.
#include <algorithm>

#include "canvas/canvas.h"

namespace bmpfx {

// Only opaque white is background: white with any other alpha, such as a blank
// canvas's, is content. A canvas without content asks for an empty canvas,
// which ends the process as the canvas's construction does.
Canvas Canvas::Trim() const {
    int left = width;
    int right = 0;
    int top = -1;
    int bottom = 0;
    for (int y = 0; y < height; ++y) {
        const Rgba* row = &At(0, y);
        int first = 0;
        while (first < width && row[first] == kOpaqueWhite)
            ++first;
        if (first == width) continue;
        // The row has content at `first`, so this scan stops there at the latest.
        int last = width - 1;
        while (row[last] == kOpaqueWhite)
            --last;
        left = std::min(left, first);
        right = std::max(right, last + 1);
        if (top < 0) top = y;
        bottom = y + 1;
    }
    if (top < 0) return Crop(0, 0, 0, 0);
    return Crop(left, top, right - left, bottom - top);
}

bool Canvas::HasContent() const {
    return std::any_of(pixels.begin(), pixels.end(),
                       [](const Rgba& p) { return !(p == kOpaqueWhite); });
}

}  // namespace bmpfx
