#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::MakeCanvas;
using testing::UniformCanvas;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every pixel tells where it is: r from the column, g from the row.
Canvas Numbered(int w, int h, int mode) {
    Canvas c = MakeCanvas(w, h, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(40 * x + 10), static_cast<std::uint8_t>(50 * y + 20),
                    static_cast<std::uint8_t>(7 * x + 11 * y + 3), 200};
    });
    c.SetSampleMode(mode);
    return c;
}

TEST(NearestSampleTest, TruncatesInsideAndIsWhiteOutside) {
    const Canvas c = Numbered(4, 3, Nearest);
    EXPECT_EQ(c.Sample(1.9, 2.9), c.At(1, 2));
    EXPECT_EQ(c.Sample(3.99, 0), c.At(3, 0));
    EXPECT_EQ(c.Sample(-0.0, 0), c.At(0, 0));
    EXPECT_EQ(c.Sample(0, 2.999999), c.At(0, 2));
    const double outside[][2] = {{4, 0}, {-0.1, 0}, {0, 3}, {-1e-300, 1}, {1, -1e-300}};
    for (const auto& p : outside)
        EXPECT_EQ(c.Sample(p[0], p[1]), kOpaqueWhite) << p[0] << ", " << p[1];
}

// NaN, infinite and huge points must not reach an int conversion: in every
// known mode they are outside.
TEST(SampleTest, NonFiniteAndHugePointsAreOutsideInEveryMode) {
    const double points[][2] = {{kNaN, 1},   {1, kNaN},  {kInf, 1},   {1, -kInf},   {1e300, 1},
                                {1, -1e300}, {3e9, 0.5}, {0.5, -3e9}, {kNaN, kNaN}, {-kInf, kInf}};
    for (const int mode : {Nearest, Bilinear, Gaussian}) {
        const Canvas c = Numbered(4, 3, mode);
        for (const auto& p : points) {
            EXPECT_EQ(c.Sample(p[0], p[1]), kOpaqueWhite)
                << "mode " << mode << " at " << p[0] << ", " << p[1];
        }
    }
}

TEST(SampleTest, UnknownModeIsOpaqueBlackEverywhere) {
    for (const int mode : {7, 3, -1}) {
        const Canvas c = Numbered(4, 3, mode);
        EXPECT_EQ(c.Sample(1, 1), kOpaqueBlack);
        EXPECT_EQ(c.Sample(-5, 1), kOpaqueBlack);
        EXPECT_EQ(c.Sample(kNaN, kInf), kOpaqueBlack);
    }
}

// The four bilinear terms for an explicit window, each scaled by its column
// weight and then by its row weight.
Rgba Bilinear4(const Canvas& c, int x0, int x1, int y0, int y1, double fx, double fy) {
    const Rgba t1 = ScaleColor(ScaleColor(c.At(x0, y0), 1 - fx), 1 - fy);
    const Rgba t2 = ScaleColor(ScaleColor(c.At(x0, y1), 1 - fx), fy);
    const Rgba t3 = ScaleColor(ScaleColor(c.At(x1, y0), fx), 1 - fy);
    const Rgba t4 = ScaleColor(ScaleColor(c.At(x1, y1), fx), fy);
    return AddSaturate(AddSaturate(t1, t2), AddSaturate(t3, t4));
}

TEST(BilinearSampleTest, WindowMovesBackOnTheLastColumnAndRow) {
    const Canvas c = Numbered(5, 4, Bilinear);
    struct Case {
        double x, y;
        int x0, x1, y0, y1;
    };
    // The fractions are always measured from floor(x) and floor(y).
    const Case cases[] = {
        {1.1, 2.3, 1, 2, 2, 3},  // interior
        {4.1, 1.3, 3, 4, 1, 2},  // last column
        {1.1, 3.3, 1, 2, 2, 3},  // last row
        {4.1, 3.3, 3, 4, 2, 3},  // both
        {0.75, 0.5, 0, 1, 0, 1},
    };
    for (const Case& k : cases) {
        const double fx = k.x - std::floor(k.x);
        const double fy = k.y - std::floor(k.y);
        EXPECT_EQ(c.Sample(k.x, k.y), Bilinear4(c, k.x0, k.x1, k.y0, k.y1, fx, fy))
            << k.x << ", " << k.y;
    }
    // Whole-number points: the pixel itself, but on the last column and row
    // the window has moved and the point takes the pixel before.
    EXPECT_EQ(c.Sample(2.0, 1.0), c.At(2, 1));
    EXPECT_EQ(c.Sample(4.0, 3.0), c.At(3, 2));
    EXPECT_EQ(c.Sample(5.0, 1.0), kOpaqueWhite);
    EXPECT_EQ(c.Sample(1.0, 4.0), kOpaqueWhite);
    EXPECT_EQ(c.Sample(-0.5, 1.0), kOpaqueWhite);
}

TEST(BilinearSampleTest, EachTermIsRoundedTwice) {
    Canvas b = UniformCanvas(5, 4, Rgba{7, 7, 7, 7});
    b.SetSampleMode(Bilinear);
    EXPECT_EQ(b.Sample(1.5, 1.5), (Rgba{8, 8, 8, 8}));  // 7 * 0.5 -> 4, 4 * 0.5 -> 2, four times
    EXPECT_EQ(b.Sample(1.1, 1.3), (Rgba{7, 7, 7, 7}));
    Canvas white = UniformCanvas(3, 3, kOpaqueWhite);
    white.SetSampleMode(Bilinear);
    EXPECT_EQ(white.Sample(0.5, 0.5), kOpaqueWhite);  // the sum saturates
}

// A canvas one pixel wide or high has no second column or row: both sides of
// the window are the one there is, and no read leaves the canvas.
TEST(BilinearSampleTest, SinglePixelWideOrHighCanvas) {
    Canvas dot = UniformCanvas(1, 1, Rgba{7, 7, 7, 7});
    dot.SetSampleMode(Bilinear);
    EXPECT_EQ(dot.Sample(0, 0), (Rgba{7, 7, 7, 7}));
    EXPECT_EQ(dot.Sample(0.5, 0.5), (Rgba{8, 8, 8, 8}));
    EXPECT_EQ(dot.Sample(0.999, 0.999), (Rgba{7, 7, 7, 7}));
    EXPECT_EQ(dot.Sample(1.0, 0), kOpaqueWhite);

    Canvas column = MakeCanvas(1, 3, [](int, int y) {
        return Rgba{static_cast<std::uint8_t>(10 + 20 * y), 0, 0, 0};
    });
    column.SetSampleMode(Bilinear);
    EXPECT_EQ(column.Sample(0.0, 1.5), (Rgba{40, 0, 0, 0}));  // 30 and 50, halved each
    EXPECT_EQ(column.Sample(0.5, 1.0), Bilinear4(column, 0, 0, 1, 2, 0.5, 0.0));

    Canvas row = MakeCanvas(3, 1, [](int x, int) {
        return Rgba{0, static_cast<std::uint8_t>(10 + 20 * x), 0, 0};
    });
    row.SetSampleMode(Bilinear);
    EXPECT_EQ(row.Sample(2.25, 0.75), Bilinear4(row, 1, 2, 0, 0, 0.25, 0.75));
}

// The weight 256 x BinomialKernel5 gives to offset d (-2..2) along one axis.
constexpr int kBinomial[5] = {1, 4, 6, 4, 1};

// With a single white pixel on transparent black, a Gaussian sample shows
// exactly the weight that pixel received, so every pixel of the canvas is
// probed in turn against the window the point should use.
TEST(GaussianSampleTest, WindowIsFiveByFiveAroundTheShiftedPoint) {
    struct Case {
        double x, y;
        int x0, y0;  // first column and row of the window
    };
    const Case cases[] = {
        {4.0, 4.0, 1, 1}, {4.7, 3.2, 2, 0}, {0.5, 0.5, -2, -2}, {7.9, 0.0, 5, -3}};
    for (const Case& k : cases) {
        for (int py = 0; py < 8; ++py) {
            for (int px = 0; px < 8; ++px) {
                Canvas c = UniformCanvas(8, 8, Rgba{0, 0, 0, 0});
                c.At(px, py) = kOpaqueWhite;
                c.SetSampleMode(Gaussian);
                const int dx = px - k.x0;
                const int dy = py - k.y0;
                const bool inWindow = dx >= 0 && dx < 5 && dy >= 0 && dy < 5;
                const int weight = inWindow ? kBinomial[dx] * kBinomial[dy] : 0;
                const auto v = static_cast<std::uint8_t>(std::floor(255.0 * weight / 256.0 + 0.5));
                EXPECT_EQ(c.Sample(k.x, k.y), (Rgba{v, v, v, 255}))
                    << "point " << k.x << ", " << k.y << " pixel " << px << ", " << py;
            }
        }
    }
}

TEST(GaussianSampleTest, BorderLosesWeightAndAlphaIsOpaque) {
    struct Case {
        Rgba colour;
        double x, y;
        Rgba expected;
    };
    const Case cases[] = {
        {{100, 100, 100, 0}, 4.0, 4.0, {98, 98, 98, 255}},
        {{100, 100, 100, 0}, 0.5, 0.5, {46, 46, 46, 255}},
        {{100, 100, 100, 0}, 0.0, 0.0, {10, 10, 10, 255}},
        {kOpaqueWhite, 4.0, 4.0, kOpaqueWhite},
        {kOpaqueWhite, 0.5, 0.5, {121, 121, 121, 255}},
        {kOpaqueWhite, 0.0, 0.0, {25, 25, 25, 255}},
        {{1, 2, 3, 4}, 4.0, 4.0, kOpaqueBlack},  // every term rounds to 0
        {{100, 100, 100, 0}, -1.0, 3.0, kOpaqueWhite},
        {{100, 100, 100, 0}, 3.0, 8.0, kOpaqueWhite},
    };
    for (const Case& k : cases) {
        Canvas c = UniformCanvas(8, 8, k.colour);
        c.SetSampleMode(Gaussian);
        EXPECT_EQ(c.Sample(k.x, k.y), k.expected) << k.x << ", " << k.y;
    }
}

TEST(GaussianSampleTest, SmallCanvasClipsTheWindow) {
    Canvas dot = UniformCanvas(1, 1, kOpaqueWhite);
    dot.SetSampleMode(Gaussian);
    // Only the centre weight 36/256 of the window at (0.5, 0.5) lands on the pixel.
    EXPECT_EQ(dot.Sample(0.5, 0.5), (Rgba{36, 36, 36, 255}));
    EXPECT_EQ(dot.Sample(0.0, 0.0), (Rgba{16, 16, 16, 255}));
}

}  // namespace
}  // namespace bmpfx
