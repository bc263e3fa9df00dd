#include "entry/canvas_or_exit.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace bmpfx {

Canvas LoadOrExit(const char* path) {
    Bitmap loaded;
    if (!loaded.ReadFromFile(path)) {
        std::printf("Error loading image: %s", path != nullptr ? path : "(null)");
        std::exit(-1);
    }
    return CanvasOrExit(Canvas::FromBitmap(std::move(loaded)));
}

Canvas CanvasOrExit(CanvasResult&& result) {
    if (!result) {
        std::printf("Error allocating image.");
        std::exit(-1);
    }
    return std::move(*result);
}

}  // namespace bmpfx
