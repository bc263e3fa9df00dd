// Canvas::Trim: cuts a canvas down to the box around everything not opaque white.
#include <algorithm>
#include <mutex>

#include <bmpfx/canvas/canvas.h>

#include "canvas/out_of_memory.h"
#include "parallel/for_each_range.h"

namespace bmpfx {
namespace {

// The box around the content of some rows: columns [left, right), rows [top, bottom).
struct ContentBox {
    int left;
    int right;
    int top;
    int bottom;

    bool Empty() const { return top >= bottom; }
    void Add(const ContentBox& other) {
        if (other.Empty()) return;
        left = std::min(left, other.left);
        right = std::max(right, other.right);
        top = std::min(top, other.top);
        bottom = std::max(bottom, other.bottom);
    }
};

ContentBox ScanRows(const Canvas& canvas, int begin, int end) {
    const int width = canvas.width;
    ContentBox box{width, 0, end, begin};
    for (int y = begin; y < end; ++y) {
        const Rgba* row = &canvas.At(0, y);
        int first = 0;
        while (first < width && row[first] == kOpaqueWhite)
            ++first;
        if (first == width) continue;
        // The row has content at `first`, so this scan stops there at the latest.
        int last = width - 1;
        while (row[last] == kOpaqueWhite)
            --last;
        box.left = std::min(box.left, first);
        box.right = std::max(box.right, last + 1);
        box.top = std::min(box.top, y);
        box.bottom = y + 1;
    }
    return box;
}

}  // namespace

// Only opaque white is background: white with any other alpha, such as a blank
// canvas's, is content. A canvas without content has nothing to keep.
CanvasResult Canvas::Trim() const {
    return BuildOrOutOfMemory([&]() -> CanvasResult {
        ContentBox box{width, 0, height, 0};
        std::mutex merge;
        ForEachRowRange(height, width, [&](int begin, int end) {
            const ContentBox part = ScanRows(*this, begin, end);
            const std::lock_guard<std::mutex> lock(merge);
            box.Add(part);
        });
        if (box.Empty()) return CanvasError::kNoContent;
        return Crop(box.left, box.top, box.right - box.left, box.bottom - box.top);
    });
}

bool Canvas::HasContent() const {
    return std::any_of(pixels.begin(), pixels.end(),
                       [](const Rgba& p) { return !(p == kOpaqueWhite); });
}

}  // namespace bmpfx
