// Channel mosaic: diamond-shaped cells, each showing only some colour channels.
#include <algorithm>
#include <array>
#include <cstdint>

#include <bmpfx/canvas/canvas.h>

#include "canvas/out_of_memory.h"
#include "parallel/for_each_range.h"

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

// Division rounded toward minus infinity, for a positive divisor.
constexpr int FloorDiv(int n, int d) {
    const int q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

}  // namespace

CanvasResult Canvas::ChannelMosaic(int cellSize) const {
    return BuildOrOutOfMemory([&] { return BuildChannelMosaic(cellSize); });
}

CanvasResult Canvas::BuildChannelMosaic(int cellSize) const {
    CanvasResult made = Create(width, height);
    if (!made) return made;
    Canvas& result = *made;
    // A cell size below 1 has no cells to paint (0 would divide by zero): the
    // result stays blank.
    if (cellSize < 1) return made;
    const int a = cellSize;
    // Only the width bounds the painted cells, so rows far enough down on a tall
    // canvas stay blank. Twice a wide canvas's width need not fit an int.
    const long long cellLimit = (2LL * width) / a;

    // Every cell of row y has i > 2y / a - 1, so from the first row with
    // 2y >= cellLimit * a down none is painted.
    const int paintedRows = static_cast<int>(std::min<long long>(height, (cellLimit * a + 1) / 2));
    ForEachRowRange(paintedRows, width, [&](int rowBegin, int rowEnd) {
        for (int y = rowBegin; y < rowEnd; ++y) {
            // Pixel (x, y) lies in the band j = floor((x + y) / a) along x + y and
            // d = floor((x - y) / a) along x - y; its cell is (j - d, j). Along a row
            // both sums grow by one per pixel, so the bands are stepped, not divided.
            int j = y / a;
            int jRest = y % a;
            int d = FloorDiv(-y, a);
            int dRest = -y - d * a;
            const Rgba* source = &At(0, y);
            Rgba* target = &result.At(0, y);
            // Both bands hold for a run of pixels, and the cell with them: the
            // row is painted a run at a time.
            for (int x = 0; x < width;) {
                const int run = std::min({a - jRest, a - dRest, width - x});
                const int i = j - d;
                if (i < cellLimit) {
                    const ChannelMask& mask =
                        kCellColour[static_cast<std::size_t>((i & 1) * 4 + (j & 3))];
                    // The alpha is not painted: it keeps the blank canvas's 0.
                    for (int k = x; k < x + run; ++k) {
                        target[k] =
                            Rgba{static_cast<std::uint8_t>(source[k].r & mask.r),
                                 static_cast<std::uint8_t>(source[k].g & mask.g),
                                 static_cast<std::uint8_t>(source[k].b & mask.b), target[k].a};
                    }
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
    });
    return made;
}

}  // namespace bmpfx
