// Channel mosaic: diamond-shaped cells, each showing only some colour channels.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include <bmpfx/canvas/canvas.h>

#include "bmp/pixel_order.h"
#include "canvas/out_of_memory.h"
#include "effects/filters/mosaic_rows.h"
#include "parallel/for_each_range.h"
#include "support/checked_size.h"

namespace bmpfx {
namespace {

struct ChannelMask {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

constexpr ChannelMask kRed{0xFF, 0, 0};
constexpr ChannelMask kGreen{0, 0xFF, 0};
constexpr ChannelMask kBlue{0, 0, 0xFF};
constexpr ChannelMask kRedGreen{0xFF, 0xFF, 0};

// The colour of cell (i, j) at (i mod 2) * 4 + (j mod 4): odd i runs red, green,
// blue, red and green along j, even i the same sequence two steps later.
constexpr std::array<ChannelMask, 8> kCellColour = {
    kBlue, kRedGreen, kRed,  kGreen,     // i even
    kRed,  kGreen,    kBlue, kRedGreen,  // i odd
};

// The pixel of a blank canvas, which the mosaic leaves where it paints no
// cell, and whose alpha it keeps where it does.
constexpr Rgba kBlank{255, 255, 255, 0};

// Division rounded toward minus infinity, for a positive divisor.
constexpr int FloorDiv(int n, int d) {
    const int q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

}  // namespace

MosaicRows::MosaicRows(const Canvas& source, int cellSize)
    : canvasPixels_(source.pixels.data()),
      width_(source.width),
      height_(source.height),
      cellSize_(cellSize) {
    // Pixels out of step with the canvas's fields have no rows to read.
    if (CheckedGridElements(width_, height_, sizeof(Rgba)) != source.pixels.size())
        canvasPixels_ = nullptr;
    Plan(canvasPixels_ != nullptr);
}

MosaicRows::MosaicRows(const Bitmap& source, int cellSize)
    : bitmapPixels_(source.pixels.data()),
      width_(source.Width()),
      height_(source.Height()),
      cellSize_(cellSize) {
    // A grid out of step with the bitmap's fields has no rows to read.
    if (CheckedGridElements(width_, height_, sizeof(BgraPixel)) != source.pixels.size())
        bitmapPixels_ = nullptr;
    Plan(bitmapPixels_ != nullptr);
}

MosaicRows::MosaicRows(int width, int height, int cellSize)
    : width_(width), height_(height), cellSize_(cellSize) {
    Plan(true);
}

void MosaicRows::Plan(bool hasSource) {
    // A cell size below 1 has no cells to paint (0 would divide by zero): the
    // result stays blank. So does a source without pixels.
    if (cellSize_ < 1 || !hasSource) return;
    // Only the width bounds the painted cells, so rows far enough down on a tall
    // canvas stay blank. Twice a wide canvas's width need not fit an int.
    cellLimit_ = (2LL * width_) / cellSize_;
    // Every cell of row y has i > 2y / a - 1, so from the first row with
    // 2y >= cellLimit * a down none is painted.
    paintedRows_ = static_cast<int>(std::min<long long>(height_, (cellLimit_ * cellSize_ + 1) / 2));
}

void MosaicRows::Row(int y, int begin, int end, Rgba* out) const {
    const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    if (canvasPixels_ != nullptr && y < paintedRows_) {
        Paint(canvasPixels_ + rowStart, y, begin, end, out);
    } else if (bitmapPixels_ != nullptr && y < paintedRows_) {
        Paint(bitmapPixels_ + rowStart, y, begin, end, out);
    } else {
        std::fill(out, out + (end - begin), kBlank);
    }
}

void MosaicRows::MapRow(int y, const Rgba* source, Rgba* out) const {
    if (y < paintedRows_) {
        Paint(source, y, 0, width_, out);
    } else {
        std::fill(out, out + width_, kBlank);
    }
}

void MosaicRows::MapDecodedRow(int y, const BgraPixel* source, int, Rgba*, Rgba* out) const {
    // Only the pixels the cells show are read.
    if (y < paintedRows_) {
        Paint(source, y, 0, width_, out);
    } else {
        std::fill(out, out + width_, kBlank);
    }
}

template <typename Pixel>
void MosaicRows::Paint(const Pixel* source, int y, int begin, int end, Rgba* out) const {
    const int a = cellSize_;
    // Pixel (x, y) lies in the band j = floor((x + y) / a) along x + y and
    // d = floor((x - y) / a) along x - y; its cell is (j - d, j). Along a row
    // both sums grow by one per pixel, so the bands are stepped, not divided.
    int j = (begin + y) / a;
    int jRest = (begin + y) % a;
    int d = FloorDiv(begin - y, a);
    int dRest = begin - y - d * a;
    // Both bands hold for a run of pixels, and the cell with them: the row is
    // made a run at a time.
    for (int x = begin; x < end;) {
        const int run = std::min({a - jRest, a - dRest, end - x});
        const int i = j - d;
        Rgba* target = out + (x - begin);
        if (i < cellLimit_) {
            const ChannelMask& mask = kCellColour[static_cast<std::size_t>((i & 1) * 4 + (j & 3))];
            // The alpha is not painted: it keeps the blank canvas's.
            for (int k = 0; k < run; ++k) {
                const Rgba p = ToRgba(source[x + k]);
                target[k] = Rgba{static_cast<std::uint8_t>(p.r & mask.r),
                                 static_cast<std::uint8_t>(p.g & mask.g),
                                 static_cast<std::uint8_t>(p.b & mask.b), kBlank.a};
            }
        } else {
            std::fill(target, target + run, kBlank);
        }
        x += run;
        jRest += run;
        if (jRest == a) {
            jRest = 0;
            ++j;
        }
        dRest += run;
        if (dRest == a) {
            dRest = 0;
            ++d;
        }
    }
}

CanvasResult Canvas::ChannelMosaic(int cellSize) const {
    return BuildOrOutOfMemory([&] { return BuildChannelMosaic(cellSize); });
}

CanvasResult Canvas::BuildChannelMosaic(int cellSize) const {
    CanvasResult made = Create(width, height);
    if (!made) return made;
    Canvas& result = *made;
    const MosaicRows rows(*this, cellSize);
    // The rows no cell reaches stay as the blank canvas has them.
    ForEachRowRange(rows.PaintedRows(), width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            rows.Row(y, 0, width, &result.At(0, y));
    });
    return made;
}

}  // namespace bmpfx
