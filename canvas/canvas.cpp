/*
 * Holds an image as a flat grid of Rgba pixels, `width` times `height` in row order, beside a
 * Bitmap of BgraPixel that is used for files. Loading reads a BMP into the bitmap and converts its
 * pixels into the grid. Saving converts the grid back into the bitmap, sets its depth and writes
 * it; at 24 and 32 bits, SaveAndRelease instead streams rows straight from the grid. A canvas made
 * by Create is marked with `blankBitmap_`, and its bitmap is sized only at the first save. Edits
 * go to the grid, and the bitmap catches up with it only when saving.
 */
#include <bmpfx/canvas/canvas.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include <bmpfx/bmp/wide_reader.h>
#include <bmpfx/limits.h>

#include "bmp/file_rows.h"
#include "bmp/pixel_order.h"
#include "bmp/true_colour_writer.h"
#include "canvas/out_of_memory.h"
#include "parallel/for_each_range.h"
#include "support/checked_size.h"
#include "support/large_buffer.h"

namespace bmpfx {

// Gives one phrase per CanvasError. A value outside them gives "unknown error".
const char* Describe(CanvasError error) {
    switch (error) {
        case CanvasError::kBadSize:
            return "a side of the image would be below 1";
        case CanvasError::kTooLarge:
            return "the image would have too many pixels";
        case CanvasError::kOutOfMemory:
            return "not enough memory";
        case CanvasError::kOutsideCanvas:
            return "the rectangle reaches outside the image";
        case CanvasError::kNoContent:
            return "nothing but opaque white is left";
        case CanvasError::kUnknownMode:
            return "unknown mode";
        case CanvasError::kUnreadable:
            return "the file gives no image";
    }
    return "unknown error";
}

CanvasResult Canvas::Create(int w, int h) {
    if (w < 1 || h < 1) return CanvasError::kBadSize;
    // No count means the grid would be too large, so it is refused before any allocation is
    // attempted.
    const std::optional<std::size_t> count = CheckedGridElements(w, h, sizeof(Rgba));
    if (!count) return CanvasError::kTooLarge;
    Canvas canvas;
    canvas.width = w;
    canvas.height = h;
    canvas.pixelCount = static_cast<int>(*count);
    if (!canvas.FillBlank()) return CanvasError::kOutOfMemory;
    return canvas;
}

// The bitmap of a blank canvas is all white with alpha 0, which nothing reads
// before Save overwrites it with the pixels: it is not stored until then, and
// the pixels are what filling them from it would give.
bool Canvas::FillBlank() {
    blankBitmap_ = true;
    // Both steps may throw. Any std::exception becomes false, which Create reports as
    // kOutOfMemory.
    try {
        ReserveFresh(pixels, static_cast<std::size_t>(pixelCount), RunSplit);
        pixels.assign(static_cast<std::size_t>(pixelCount), ToRgba(BgraPixel{255, 255, 255, 0}));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The report is handed to the caller whether or not the read succeeded, so a refusal can still be
// described. A failed read gives kUnreadable carrying the ReadResult.
CanvasResult Canvas::Load(const char* path, BmpReadReport* report) {
    Bitmap loaded;
    BmpReadReport read = ReadBmpFile(path, loaded);
    const ReadResult result = read.result;
    if (report != nullptr) *report = std::move(read);
    if (result != ReadResult::kOk) return CanvasResult(CanvasError::kUnreadable, result);
    return FromBitmap(std::move(loaded));
}

// Takes over the loaded bitmap and builds the grid by converting each of its BgraPixel values to
// Rgba.
CanvasResult Canvas::FromBitmap(Bitmap&& loaded) {
    Canvas canvas;
    canvas.bitmap = std::move(loaded);
    canvas.width = canvas.bitmap.Width();
    canvas.height = canvas.bitmap.Height();
    canvas.pixelCount = canvas.width * canvas.height;
    if (!canvas.FillFromBitmap()) return CanvasError::kOutOfMemory;
    return canvas;
}

// A blank canvas copies as another blank one. Otherwise the copy gets a bitmap of the canvas size,
// filled whole when the source bitmap has the same size and pixel by pixel otherwise. The copy's
// grid is then converted from that copied bitmap.
CanvasResult Canvas::Copy() const {
    if (width < 1 || height < 1) return CanvasError::kBadSize;
    return BuildOrOutOfMemory([this]() -> CanvasResult {
        Canvas copy;
        copy.width = width;
        copy.height = height;
        copy.pixelCount = width * height;
        if (blankBitmap_) {
            if (!copy.FillBlank()) return CanvasError::kOutOfMemory;
            return copy;
        }
        if (!copy.bitmap.SetSize(width, height)) return CanvasError::kOutOfMemory;
        const Bitmap& from = bitmap;
        if (from.Width() == width && from.Height() == height) {
            copy.bitmap.pixels = from.pixels;
        } else {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    copy.bitmap.SetPixel(x, y, from.GetPixel(x, y));
            }
        }
        if (!copy.FillFromBitmap()) return CanvasError::kOutOfMemory;
        return copy;
    });
}

// The source is left with zero sizes, Nearest sampling and the blank mark cleared.
Canvas::Canvas(Canvas&& other) noexcept
    : pixels(std::move(other.pixels)),
      width(std::exchange(other.width, 0)),
      height(std::exchange(other.height, 0)),
      pixelCount(std::exchange(other.pixelCount, 0)),
      sampleMode(std::exchange(other.sampleMode, Nearest)),
      bitmap(std::move(other.bitmap)),
      blankBitmap_(std::exchange(other.blankBitmap_, false)) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    // The guard keeps a self-move from moving the vector and the bitmap onto themselves.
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

// Converts only as many pixels as both grids hold. Any grid pixels beyond the bitmap's count stay
// as resize left them.
bool Canvas::FillFromBitmap() {
    try {
        ReserveFresh(pixels, static_cast<std::size_t>(pixelCount), RunSplit);
        pixels.resize(static_cast<std::size_t>(pixelCount));
    } catch (const std::exception&) {
        return false;
    }
    // The bitmap's fields are public: never read past its grid, even when
    // someone has left them out of step with it.
    const std::size_t count = std::min(pixels.size(), bitmap.pixels.size());
    const BgraPixel* from = bitmap.pixels.data();
    Rgba* to = pixels.data();
    // Each index falls in exactly one range, so the threads never write the same element.
    ForEachRange(static_cast<std::int64_t>(count), 1,
                 [from, to](std::int64_t begin, std::int64_t end) {
                     for (std::int64_t i = begin; i < end; ++i)
                         to[i] = ToRgba(from[i]);
                 });
    return true;
}

// After this, `pixels` is empty, which makes SaveAtDepth refuse the canvas.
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
    // A blank canvas's bitmap is sized only here, and the mark is cleared so later saves reuse it.
    // A released canvas has no pixels and is not sized.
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
    // A depth that SetBitDepth refuses gives false before any file is opened.
    if (!bitmap.SetBitDepth(depth)) return false;
    return bitmap.WriteToFile(path);
}

// At 24 or 32 bits, rows go straight from the grid to the file without being converted into the
// bitmap. Other depths go through SaveAtDepth. Either way the canvas is released, even when saving
// fails.
bool Canvas::SaveAndRelease(const char* path, int depth) {
    // The checks of SaveAtDepth: a bitmap out of step with the pixels gives no file.
    const bool fits = blankBitmap_ || (bitmap.Width() == width && bitmap.Height() == height &&
                                       bitmap.pixels.size() == pixels.size());
    bool saved = false;
    if ((depth == 24 || depth == 32) && !pixels.empty() && fits) {
        // The bitmap's resolution is what SaveAtDepth stores; a blank
        // canvas's unstored bitmap leaves it unset.
        const ImageShape shape{width, height, depth, bitmap.xPelsPerMeter, bitmap.yPelsPerMeter};
        const Rgba* from = pixels.data();
        const auto stride = static_cast<std::size_t>(width);
        // The row storer is chosen once. Each call stores `width` pixels of grid row y at `out`,
        // and the writer places those rows bottom-up.
        const auto store = depth == 24 ? &StoreFileRow<3> : &StoreFileRow<4>;
        saved = WriteTrueColourFile(path, shape, [from, stride, store](int y, std::uint8_t* out) {
            store(from + static_cast<std::size_t>(y) * stride, stride, out);
        });
    } else {
        saved = SaveAtDepth(path, depth);
    }
    Release();
    return saved;
}

CanvasResult Canvas::Crop(int x0, int y0, int w, int h) const {
    if (w < 1 || h < 1) return CanvasError::kBadSize;
    // Written as x0 > width - w so that no sum can overflow. For example, width 100 and w 30 allow
    // x0 from 0 to 70.
    if (x0 < 0 || y0 < 0 || x0 > width - w || y0 > height - h) return CanvasError::kOutsideCanvas;
    // The result comes from Create and so carries the blank mark. Its first save will therefore
    // size its bitmap.
    CanvasResult made = Create(w, h);
    if (!made) return made;
    Canvas& result = *made;
    ForEachRowRange(h, w, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            // Grid rows are contiguous with a stride of `width`, so one memcpy moves each cropped
            // row.
            std::memcpy(&result.At(0, j), &At(x0, y0 + j),
                        static_cast<std::size_t>(w) * sizeof(Rgba));
        }
    });
    return made;
}

}  // namespace bmpfx
