/*
 * Pins Canvas::ChannelMosaic, which returns a new canvas of the same size split into diagonal
 * cells. Each cell either keeps only some colour channels of the source, with alpha 0, or is left
 * as kBlankWhite. LiteralMosaic rebuilds the result from the cell formula: j = floor((x + y) / a)
 * and i = j - floor((x - y) / a). The colour comes from i and j, and cells with i at or beyond 2 x
 * width / a are left blank. The source must come through unchanged.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "helpers/test_support.h"

namespace bmpfx {

namespace {

using testing::MakeCanvas;

// Every channel of every source pixel non-zero and distinct from its neighbours'.
Canvas Source(int w, int h) {
    return MakeCanvas(w, h, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(10 + x), static_cast<std::uint8_t>(100 + y),
                    static_cast<std::uint8_t>(200 - x - y), 77};
    });
}

// 'B' blue, 'R' red, 'G' green, 'Y' red and green, '.' left blank.
Rgba Painted(char colour, Rgba s) {
    // Painted colours always have alpha 0, and every channel not named by the letter is zeroed.
    switch (colour) {
        case 'B':
            return Rgba{0, 0, s.b, 0};
        case 'R':
            return Rgba{s.r, 0, 0, 0};
        case 'G':
            return Rgba{0, s.g, 0, 0};
        case 'Y':
            return Rgba{s.r, s.g, 0, 0};
        default:
            return kBlankWhite;
    }
}

void ExpectColours(const Canvas& mosaic, const Canvas& source,
                   const std::vector<std::string>& rows) {
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const char colour = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            EXPECT_EQ(mosaic.At(x, y), Painted(colour, source.At(x, y)))
                << "'" << colour << "' at " << x << ", " << y;
        }
    }
}

// With a = 1, pixel (1, 0) has j = 1 and i = 1 - 1 = 0, giving 'Y'. Pixel (0, 4) has j = 4 and i =
// 4 - (-4) = 8, which reaches 2 x 4 / 1 = 8, so rows 4 and 5 stay blank.
TEST(ChannelMosaicTest, CellSizeOneRunsTheSequenceAlongEachRow) {
    const Canvas source = Source(4, 6);
    ExpectColours(*source.ChannelMosaic(1), source,
                  {"BYRG", "YRGB", "RGBY", "GBYR", "....", "...."});
}

// Here 2 x 5 / 10 = 1, so only i = 0 is painted. Because x + y stays under 10, that needs floor((x
// - y) / 10) = 0, that is x >= y, and every such pixel takes kColours[0][0], which is blue.
TEST(ChannelMosaicTest, CellSizeTenOnFiveByFivePaintsOnlyTheUpperTriangle) {
    const Canvas source = Source(5, 5);
    ExpectColours(*source.ChannelMosaic(10), source, {"BBBBB", ".BBBB", "..BBB", "...BB", "....B"});
}

TEST(ChannelMosaicTest, OnlyTheWidthBoundsThePaintedCells) {
    struct Case {
        int width;
        int height;
        int cellSize;
        std::vector<std::vector<int>> blank;  // every blank (x, y); all others painted
    };
    std::vector<std::vector<int>> tallBlank;
    for (int y = 8; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
            tallBlank.push_back({x, y});
    // On 12 x 12 with cells of 3 the limit is 24 / 3 = 8, and (1, 11) has j = 4 and i = 4 -
    // floor(-10 / 3) = 8, so it is blank. On 8 x 14, every pixel from row 8 down has i of at least
    // 8, so the lower rows are blank however tall the canvas is.
    const Case cases[] = {
        {6, 6, 2, {}},
        {12, 12, 3, {{1, 11}, {4, 11}, {7, 11}, {10, 11}}},
        {8, 14, 2, tallBlank},
    };
    for (const Case& c : cases) {
        const Canvas source = Source(c.width, c.height);
        const Canvas mosaic = *source.ChannelMosaic(c.cellSize);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                bool blank = false;
                for (const auto& point : c.blank)
                    blank = blank || (point[0] == x && point[1] == y);
                EXPECT_EQ(mosaic.At(x, y) == kBlankWhite, blank)
                    << c.width << " x " << c.height << " cell " << c.cellSize << " at " << x << ", "
                    << y;
            }
        }
    }
    const Canvas square = Source(6, 6);
    ExpectColours(*square.ChannelMosaic(2), square,
                  {"BBYYRR", "RGGBBY", "YYRRGG", "GBBYYR", "RRGGBB", "BYYRRG"});
}

TEST(ChannelMosaicTest, CellSizesThatPaintNothing) {
    // Above twice the width no cell fits; 0 and below have no cells at all.
    for (const int cellSize : {11, 1000, INT_MAX, 0, -1, -7, INT_MIN}) {
        const Canvas source = Source(5, 4);
        const Canvas mosaic = *source.ChannelMosaic(cellSize);
        ASSERT_EQ(mosaic.width, 5);
        ASSERT_EQ(mosaic.height, 4);
        for (const Rgba& p : mosaic.pixels)
            EXPECT_EQ(p, kBlankWhite) << cellSize;
    }
}

// Rounds the quotient down rather than toward zero for a positive divisor: FloorDiv(-1, 3) is 0 -
// 1 = -1.
int FloorDiv(int n, int d) {
    return n / d - ((n % d != 0 && n < 0) ? 1 : 0);
}

// Cell by cell from the band definitions, one division per pixel.
std::vector<Rgba> LiteralMosaic(const Canvas& source, int a) {
    static const char* const kColours[2] = {"BYRG", "RGBY"};
    std::vector<Rgba> out(source.pixels.size(), kBlankWhite);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const int j = FloorDiv(x + y, a);
            // i is never negative, since x + y >= x - y.
            const int i = j - FloorDiv(x - y, a);
            // This is integer division; on width 7 with cells of 3, the limit is 14 / 3 = 4.
            if (i >= (2 * source.width) / a) continue;
            out[static_cast<std::size_t>(y * source.width + x)] =
                Painted(kColours[i % 2][j % 4], source.At(x, y));
        }
    }
    return out;
}

TEST(ChannelMosaicTest, AgreesWithTheCellBandsAtOddSizes) {
    const int sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {7, 5}, {5, 9}, {13, 13}, {20, 3}};
    for (const auto& size : sizes) {
        for (int cellSize = 1; cellSize <= 7; ++cellSize) {
            const Canvas source = Source(size[0], size[1]);
            const Canvas mosaic = *source.ChannelMosaic(cellSize);
            EXPECT_EQ(mosaic.pixels, LiteralMosaic(source, cellSize))
                << size[0] << " x " << size[1] << " cell " << cellSize;
            // The mosaic is built into a new canvas, so the source must still equal a freshly made
            // one.
            EXPECT_EQ(source.pixels, Source(size[0], size[1]).pixels);
            // Pixel (0, 0) is in cell (0, 0), blue, whenever the cell fits the width twice.
            if (cellSize <= 2 * size[0]) {
                EXPECT_EQ(mosaic.At(0, 0), Painted('B', source.At(0, 0)));
            }
        }
    }
}

}  // namespace
}  // namespace bmpfx
