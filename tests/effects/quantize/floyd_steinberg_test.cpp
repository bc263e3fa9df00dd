/*
 * Tests FloydSteinbergDither, which quantizes each pixel, sets alpha to 255 and spreads the colour
 * error to unvisited neighbours with weights 7, 3, 5 and 1 sixteenths to the right, down-left,
 * down and down-right. Small grey cases fix the shares and edge handling by hand, an 8-bit case
 * shows nothing but alpha changes, and a literal pixel-by-pixel diffusion built from the colour
 * operations must match the method byte for byte on varied images.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "helpers/test_support.h"

namespace bmpfx {

namespace {

using testing::Grey;
using testing::MakeCanvas;
using testing::UniformCanvas;
using testing::VariedCanvas;

// Red channel of each pixel in storage order; the grey inputs make red stand for every colour
// channel.
std::vector<int> RedValues(const Canvas& canvas) {
    std::vector<int> values;
    for (const Rgba& p : canvas.pixels)
        values.push_back(p.r);
    return values;
}

TEST(FloydSteinbergTest, TwoByTwoGrey) {
    // (0, 0) becomes 0 and passes 44 right, 31 down and 6 down-right: 144 and
    // 131 round up to 255 (no error carried), 106 rounds down to 0.
    Canvas canvas = UniformCanvas(2, 2, Grey(100, 0));
    canvas.FloydSteinbergDither(1);
    EXPECT_EQ(canvas.At(0, 0), Grey(0, 255));
    EXPECT_EQ(canvas.At(1, 0), Grey(255, 255));
    EXPECT_EQ(canvas.At(0, 1), Grey(255, 255));
    EXPECT_EQ(canvas.At(1, 1), Grey(0, 255));
}

TEST(FloydSteinbergTest, OnePixelWidePassesErrorStraightDownOnly) {
    // 100 -> 0 passes 31 down: 60 + 31 = 91 -> 0 passes 28 down: 128 -> 255.
    // A share sent right or down-left would land on another row and change that.
    Canvas canvas = MakeCanvas(1, 3, [](int, int y) { return Grey(y == 1 ? 60 : 100, 5); });
    canvas.FloydSteinbergDither(1);
    EXPECT_EQ(RedValues(canvas), (std::vector<int>{0, 0, 255}));
    for (const Rgba& p : canvas.pixels)
        EXPECT_EQ(p.a, 255);
}

// At 8 bits quantizing leaves each colour as it is, so there is no error to spread and only alpha,
// forced to 255, differs.
TEST(FloydSteinbergTest, EightBitsChangesOnlyAlpha) {
    const Canvas source = VariedCanvas(6, 4);
    Canvas canvas = VariedCanvas(6, 4);
    canvas.FloydSteinbergDither(8);
    for (std::size_t i = 0; i < source.pixels.size(); ++i) {
        Rgba expected = source.pixels[i];
        expected.a = 255;
        EXPECT_EQ(canvas.pixels[i], expected);
    }
}

// Error diffusion step by step through the colour operations.
Canvas LiteralFloydSteinberg(const Canvas& source, int bits) {
    // A copy, so the diffusion reads and writes its own pixels and leaves the source untouched.
    Canvas out =
        MakeCanvas(source.width, source.height, [&](int x, int y) { return source.At(x, y); });
    struct Share {
        int dx;
        int dy;
        double weight;
    };
    // Shares that would fall outside the canvas are skipped at the Contains check, so pixels on
    // the right, left and bottom edges pass on only part of their error.
    const Share shares[] = {
        {1, 0, 7.0 / 16}, {-1, 1, 3.0 / 16}, {0, 1, 5.0 / 16}, {1, 1, 1.0 / 16}};
    // Rows top to bottom, each left to right: every share lands on a pixel not yet quantized.
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const Rgba p = out.At(x, y);
            const Rgba q = Quantize(p, bits);
            const Rgba error = SubtractSaturate(p, q);
            out.At(x, y) = q;
            for (const Share& s : shares) {
                if (!out.Contains(x + s.dx, y + s.dy)) continue;
                Rgba& n = out.At(x + s.dx, y + s.dy);
                // Each neighbour receives its weighted part of the error through the same colour
                // operations, added onto whatever earlier shares already gave it.
                n = AddSaturate(n, ScaleColor(error, s.weight));
            }
        }
    }
    return out;
}

TEST(FloydSteinbergTest, AgreesWithTheStepByStepDiffusion) {
    const int sizes[][2] = {{13, 7}, {1, 5}, {5, 1}, {2, 9}};
    for (const auto& size : sizes) {
        for (const int bits : {1, 2, 3, 5, 6}) {
            // The same seed rebuilds the same image for each size and depth, so expected and
            // actual start equal.
            Canvas canvas = VariedCanvas(size[0], size[1], 17);
            const Canvas expected = LiteralFloydSteinberg(canvas, bits);
            canvas.FloydSteinbergDither(bits);
            EXPECT_EQ(canvas.pixels, expected.pixels)
                << size[0] << " x " << size[1] << ", " << bits << " bits";
        }
    }
}

}  // namespace
}  // namespace bmpfx
