#include <bmpfx/canvas/canvas.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "bitmap/large_buffer.h"
#include "parallel/for_each_range.h"

namespace bmpfx {
namespace {

[[noreturn]] void FailAllocation() {
    std::printf("Error allocating image.");
    std::exit(-1);
}

Rgba ToRgba(BgraPixel p) {
    return Rgba{p.red, p.green, p.blue, p.alpha};
}
BgraPixel ToBgra(Rgba p) {
    return BgraPixel{p.b, p.g, p.r, p.a};
}

}  // namespace

Canvas::Canvas(int w, int h) : width(w), height(h) {
    const long long count = static_cast<long long>(w) * h;
    if (w < 1 || h < 1 || count > INT_MAX) FailAllocation();
    pixelCount = static_cast<int>(count);
    FillBlank();
}

// The bitmap of a blank canvas is all white with alpha 0, which nothing reads
// before Save overwrites it with the pixels: it is not stored until then, and
// the pixels are what filling them from it would give.
void Canvas::FillBlank() {
    blankBitmap_ = true;
    try {
        ReserveFresh(pixels, static_cast<std::size_t>(pixelCount));
        pixels.assign(static_cast<std::size_t>(pixelCount), ToRgba(BgraPixel{255, 255, 255, 0}));
    } catch (const std::bad_alloc&) {
        FailAllocation();
    } catch (const std::length_error&) {
        FailAllocation();
    }
}

Canvas::Canvas(const char* path) {
    if (!bitmap.ReadFromFile(path)) {
        std::printf("Error loading image: %s", path != nullptr ? path : "(null)");
        std::exit(-1);
    }
    width = bitmap.Width();
    height = bitmap.Height();
    pixelCount = width * height;
    FillFromBitmap();
}

Canvas::Canvas(Bitmap&& loaded) : bitmap(std::move(loaded)) {
    width = bitmap.Width();
    height = bitmap.Height();
    pixelCount = width * height;
    FillFromBitmap();
}

Canvas::Canvas(const Canvas& source) : width(source.width), height(source.height) {
    pixelCount = width * height;
    if (source.blankBitmap_) {
        FillBlank();
        return;
    }
    if (!bitmap.SetSize(width, height)) FailAllocation();
    const Bitmap& from = source.bitmap;
    if (from.Width() == width && from.Height() == height) {
        bitmap.pixels = from.pixels;
    } else {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                bitmap.SetPixel(x, y, from.GetPixel(x, y));
        }
    }
    FillFromBitmap();
}

Canvas::Canvas(Canvas&& other) noexcept
    : pixels(std::move(other.pixels)),
      width(std::exchange(other.width, 0)),
      height(std::exchange(other.height, 0)),
      pixelCount(std::exchange(other.pixelCount, 0)),
      sampleMode(std::exchange(other.sampleMode, Nearest)),
      bitmap(std::move(other.bitmap)),
      blankBitmap_(std::exchange(other.blankBitmap_, false)) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    if (this != &other) {
        pixels = std::move(other.pixels);
        width = std::exchange(other.width, 0);
        height = std::exchange(other.height, 0);
        pixelCount = std::exchange(other.pixelCount, 0);
        sampleMode = std::exchange(other.sampleMode, Nearest);
        bitmap = std::move(other.bitmap);
        blankBitmap_ = std::exchange(other.blankBitmap_, false);
    }
    return *this;
}

void Canvas::FillFromBitmap() {
    try {
        ReserveFresh(pixels, static_cast<std::size_t>(pixelCount));
        pixels.resize(static_cast<std::size_t>(pixelCount));
    } catch (const std::bad_alloc&) {
        FailAllocation();
    } catch (const std::length_error&) {
        FailAllocation();
    }
    // The bitmap's fields are public: never read past its grid, even when
    // someone has left them out of step with it.
    const std::size_t count = std::min(pixels.size(), bitmap.pixels.size());
    const BgraPixel* from = bitmap.pixels.data();
    Rgba* to = pixels.data();
    ForEachRange(static_cast<std::int64_t>(count), 1,
                 [from, to](std::int64_t begin, std::int64_t end) {
                     for (std::int64_t i = begin; i < end; ++i)
                         to[i] = ToRgba(from[i]);
                 });
}

void Canvas::Release() {
    pixels.clear();
    pixels.shrink_to_fit();
    bitmap = Bitmap();
    blankBitmap_ = false;
    width = 0;
    height = 0;
    pixelCount = 0;
}

bool Canvas::Save(const char* path) {
    return SaveAtDepth(path, 24);
}

bool Canvas::SaveAtDepth(const char* path, int depth) {
    if (blankBitmap_ && !pixels.empty()) {
        if (!bitmap.SetSize(width, height)) return false;
        blankBitmap_ = false;
    }
    // A released canvas, or one whose bitmap no longer matches its pixels,
    // has no image to write; copying would run past the bitmap's grid.
    if (pixels.empty() || bitmap.Width() != width || bitmap.Height() != height ||
        bitmap.pixels.size() != pixels.size()) {
        return false;
    }
    const Rgba* from = pixels.data();
    BgraPixel* to = bitmap.pixels.data();
    ForEachRange(pixelCount, 1, [from, to](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i)
            to[i] = ToBgra(from[i]);
    });
    if (!bitmap.SetBitDepth(depth)) return false;
    return bitmap.WriteToFile(path);
}

Canvas Canvas::Crop(int x0, int y0, int w, int h) const {
    Canvas result(w, h);
    for (int j = 0; j < h; ++j) {
        std::memcpy(&result.At(0, j), &At(x0, y0 + j), static_cast<std::size_t>(w) * sizeof(Rgba));
    }
    return result;
}

}  // namespace bmpfx
