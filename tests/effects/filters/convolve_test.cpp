/*
 * Pins Canvas::Blur, Canvas::Sharpen and Canvas::ConvolvePixel to exact colours. Kernel types 2 to
 * 5 pick BoxKernel2, GaussKernel3, CentreKernel4 and BinomialKernel5. Lower types leave the canvas
 * alone and higher ones act as 5. ConvolvePixel writes its result back into the canvas, so a
 * whole-canvas filter that goes column by column reads neighbours it has already filtered;
 * LiteralFilter spells out that order, and the last test holds both filters to it at many sizes.
 * Filtered pixels come out with alpha 255, and out-of-range coordinates give opaque black and
 * change nothing.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>
#include <bmpfx/canvas/kernels.h>

#include "helpers/test_support.h"

namespace bmpfx {

namespace {

using testing::Grey;
using testing::MakeCanvas;
using testing::UniformCanvas;
using testing::VariedCanvas;

// Only red and alpha vary; the casts truncate, so callers pass values from 0 to 255.
Rgba Red(int r, int a) {
    return Rgba{static_cast<std::uint8_t>(r), 0, 0, static_cast<std::uint8_t>(a)};
}

// On a flat canvas every tap reads the same colour, so each row of the table is one kernel's
// response to one grey level. The response drifts both ways (type 2 turns 2 into 4, type 4 turns
// 50 into 48), while 0 and 255 stay put.
TEST(BlurTest, UniformGreyPerKernel) {
    struct Case {
        int kernelType;
        int grey;
        int blurred;
    };
    const Case cases[] = {
        {2, 1, 0},     {2, 2, 4},     {2, 50, 52},   {2, 100, 100}, {2, 254, 255}, {3, 2, 1},
        {3, 50, 49},   {3, 100, 101}, {3, 200, 202}, {4, 2, 0},     {4, 50, 48},   {4, 128, 132},
        {4, 200, 204}, {5, 50, 51},   {5, 100, 98},  {5, 128, 130}, {2, 255, 255}, {3, 255, 255},
        {4, 255, 255}, {5, 255, 255}, {2, 0, 0},     {3, 0, 0},     {4, 0, 0},     {5, 0, 0},
    };
    for (const Case& c : cases) {
        // The input alpha of 9 is expected back as 255, because blurring makes every pixel opaque.
        Canvas canvas = UniformCanvas(7, 6, Grey(c.grey, 9));
        canvas.Blur(c.kernelType);
        for (const Rgba& p : canvas.pixels) {
            ASSERT_EQ(p, Grey(c.blurred, 255)) << "type " << c.kernelType << ", grey " << c.grey;
        }
    }
}

TEST(BlurTest, SmallCanvasesReadTheirEdgesAndBlurredNeighbours) {
    // A 1 x 1 canvas reads itself for all 25 neighbours.
    Canvas single = UniformCanvas(1, 1, Grey(100, 0));
    single.Blur(5);
    // Agrees with the type 5, grey 100 entry of the flat 7 x 6 table.
    EXPECT_EQ(single.At(0, 0), Grey(98, 255));

    // The middle pixel already reads the blurred 25 of its left neighbour.
    Canvas row = MakeCanvas(3, 1, [](int x, int) { return Red(x * 100, 60); });
    row.Blur(3);
    EXPECT_EQ(row.At(0, 0), Red(25, 255));
    EXPECT_EQ(row.At(1, 0), Red(109, 255));
    EXPECT_EQ(row.At(2, 0), Red(179, 255));
}

TEST(BlurTest, WhiteCentreSpreadsLopsidedly) {
    Canvas canvas =
        MakeCanvas(5, 5, [](int x, int y) { return Grey(x == 2 && y == 2 ? 255 : 0, 255); });
    canvas.Blur(3);
    const int expected[5][5] = {
        {0, 0, 1, 2, 1}, {0, 16, 36, 10, 2}, {0, 34, 75, 13, 4}, {0, 20, 14, 9, 3}, {0, 3, 3, 2, 1},
    };
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(canvas.At(x, y), Grey(expected[y][x], 255)) << x << ", " << y;
        }
    }
}

// Each pixel is first blurred and then pushed past its unfiltered value, away from the blur. The
// ends therefore move outward: 200 becomes 213, and the alpha of 7 falls to 0.
TEST(SharpenTest, PushesAwayFromTheBlur) {
    Canvas row = MakeCanvas(3, 1, [](int x, int) { return Red(x * 100, 7); });
    row.Sharpen(3);
    EXPECT_EQ(row.At(0, 0), Red(0, 0));
    EXPECT_EQ(row.At(1, 0), Red(99, 0));
    EXPECT_EQ(row.At(2, 0), Red(213, 0));
}

// The blurred alpha is always 255, so the expected alphas fit 255 + 1.5 x (a - 255), rounded half
// up and clamped. For example, 100 gives 22.5 and so 23, 200 gives 172.5 and so 173, and 0 gives
// -127.5, clamped to 0.
TEST(SharpenTest, AlphaMapsFromTheOpaqueBlur) {
    const int alphas[][2] = {{0, 0}, {100, 23}, {200, 173}, {255, 255}};
    for (int kernelType = 2; kernelType <= 6; ++kernelType) {
        for (const auto& alpha : alphas) {
            Canvas canvas = VariedCanvas(4, 3);
            for (Rgba& p : canvas.pixels)
                p.a = static_cast<std::uint8_t>(alpha[0]);
            canvas.Sharpen(kernelType);
            for (const Rgba& p : canvas.pixels) {
                EXPECT_EQ(p.a, alpha[1]) << "type " << kernelType << ", alpha " << alpha[0];
            }
        }
    }
}

TEST(FilterTest, KernelTypesBelowTwoChangeNothingAndAboveFiveAreFive) {
    // Even the extremes INT_MIN and INT_MAX must act as no filter at the low end and as type 5 at
    // the high end.
    for (const int kernelType : {0, 1, -5, INT_MIN}) {
        Canvas blurred = VariedCanvas(6, 5);
        Canvas sharpened = VariedCanvas(6, 5);
        const Canvas source = VariedCanvas(6, 5);
        blurred.Blur(kernelType);
        sharpened.Sharpen(kernelType);
        EXPECT_EQ(blurred.pixels, source.pixels) << kernelType;
        EXPECT_EQ(sharpened.pixels, source.pixels) << kernelType;
    }
    // Reference results for type 5, made once and compared against every larger type.
    Canvas blurred5 = VariedCanvas(6, 5);
    Canvas sharpened5 = VariedCanvas(6, 5);
    blurred5.Blur(5);
    sharpened5.Sharpen(5);
    for (const int kernelType : {6, 100, INT_MAX}) {
        Canvas blurred = VariedCanvas(6, 5);
        Canvas sharpened = VariedCanvas(6, 5);
        blurred.Blur(kernelType);
        sharpened.Sharpen(kernelType);
        EXPECT_EQ(blurred.pixels, blurred5.pixels) << kernelType;
        EXPECT_EQ(sharpened.pixels, sharpened5.pixels) << kernelType;
    }
}

TEST(ConvolvePixelTest, StoresAndReturnsTheFilteredColour) {
    Canvas canvas =
        MakeCanvas(5, 5, [](int x, int y) { return Grey(x == 2 && y == 2 ? 255 : 0, 0); });
    // Only the centre term is non-zero: 255 / 4 rounds to 64. Alpha is opaque.
    EXPECT_EQ(canvas.ConvolvePixel(2, 2, GaussKernel3), Grey(64, 255));
    // The result is stored at (2, 2), while the neighbour keeps its own colour and clear alpha.
    EXPECT_EQ(canvas.At(2, 2), Grey(64, 255));
    EXPECT_EQ(canvas.At(1, 2), Grey(0, 0));
}

TEST(ConvolvePixelTest, EachAxisFallsBackToTheCentreOnItsOwn) {
    // At the top-right corner the box's right-hand taps fall outside: each is
    // taken from the centre's column in its own row, so the one below-right
    // reads (3, 1), not the centre.
    Canvas canvas =
        MakeCanvas(4, 3, [](int x, int y) { return Red(x == 3 && y == 1 ? 200 : 0, 0); });
    EXPECT_EQ(canvas.ConvolvePixel(3, 0, BoxKernel2), Red(100, 255));
    // Beyond both edges at once the centre itself is read.
    Canvas corner = MakeCanvas(4, 3, [](int x, int y) { return Red(x == 3 && y == 2 ? 8 : 0, 0); });
    EXPECT_EQ(corner.ConvolvePixel(3, 2, BoxKernel2), Red(8, 255));
}

TEST(ConvolvePixelTest, OutsideTheCanvasDoesNothing) {
    // Each point lies just past an edge or far beyond it; the call must return kOpaqueBlack and
    // leave every pixel as it was.
    const int points[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, 0}, {0, INT_MAX}};
    for (const auto& point : points) {
        Canvas canvas = VariedCanvas(4, 3);
        const Canvas source = VariedCanvas(4, 3);
        EXPECT_EQ(canvas.ConvolvePixel(point[0], point[1], BinomialKernel5), kOpaqueBlack);
        EXPECT_EQ(canvas.pixels, source.pixels);
    }
}

// The filters as plain loops over ConvolvePixel and the colour operations.
void LiteralFilter(Canvas& canvas, const Kernel& kernel, bool sharpen) {
    // Columns are outermost, so each ConvolvePixel already sees the filtered column to its left
    // and the filtered pixels above it in its own column. The unfiltered colour must be read
    // before the call overwrites it.
    for (int x = 0; x < canvas.width; ++x) {
        for (int y = 0; y < canvas.height; ++y) {
            const Rgba unfiltered = canvas.At(x, y);
            const Rgba blurred = canvas.ConvolvePixel(x, y, kernel);
            // For a sharpen, the stored blur is replaced at once, so later pixels read sharpened
            // neighbours rather than blurred ones; a blur keeps what ConvolvePixel stored.
            if (sharpen) canvas.At(x, y) = LerpColor(blurred, unfiltered, 1.5);
        }
    }
}

TEST(FilterTest, AgreesWithPixelByPixelFilteringAtEverySize) {
    const Kernel* const kernels[] = {&BoxKernel2, &GaussKernel3, &CentreKernel4, &BinomialKernel5};
    // The last is wide and tall enough for several bands of columns and several
    // stretches down each.
    const int sizes[][2] = {{1, 1}, {1, 8}, {8, 1},   {2, 2},   {3, 9},
                            {9, 3}, {4, 4}, {12, 10}, {40, 300}};
    for (const auto& size : sizes) {
        for (int type = 2; type <= 5; ++type) {
            for (const bool sharpen : {false, true}) {
                SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]) + ", type " +
                             std::to_string(type) + (sharpen ? ", sharpen" : ", blur"));
                // Both canvases come from the same call, so they start identical and any
                // difference comes from the filters.
                Canvas canvas = VariedCanvas(size[0], size[1], 3);
                Canvas expected = VariedCanvas(size[0], size[1], 3);
                LiteralFilter(expected, *kernels[type - 2], sharpen);
                if (sharpen) {
                    canvas.Sharpen(type);
                } else {
                    canvas.Blur(type);
                }
                EXPECT_EQ(canvas.pixels, expected.pixels);
            }
        }
    }
}

}  // namespace
}  // namespace bmpfx
