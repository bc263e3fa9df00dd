#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::MakeCanvas;

// Pixel number n = x + y * w in r, with an alpha that is neither 0 nor 255
// so a sampled pixel is told apart from both whites.
Rgba Numbered(int n) {
    return Rgba{static_cast<std::uint8_t>(n), 0, 0, 200};
}

Canvas NumberedCanvas(int w, int h) {
    return MakeCanvas(w, h, [w](int x, int y) { return Numbered(x + y * w); });
}

constexpr Rgba W = kOpaqueWhite;

Canvas Distorted(const Canvas& source, int mode) {
    CanvasResult result = source.Distort(mode);
    EXPECT_TRUE(result.has_value()) << "mode " << mode;
    return result ? std::move(*result) : Canvas();
}

TEST(DistortTest, OnePixelSource) {
    const Canvas source = MakeCanvas(1, 1, [](int, int) { return Rgba{1, 2, 3, 4}; });

    const Canvas wave = Distorted(source, 0);
    EXPECT_EQ(wave.pixels, source.pixels);

    const Canvas disc = Distorted(source, 1);
    ASSERT_EQ(disc.width, 3);
    ASSERT_EQ(disc.height, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(disc.At(x, y), x == 1 && y == 1 ? source.At(0, 0) : W) << x << ", " << y;
        }
    }

    const Canvas folded = Distorted(source, 2);
    EXPECT_EQ(folded.pixels, std::vector<Rgba>{W});
}

TEST(DistortTest, OtherModesGiveNothing) {
    const Canvas source = NumberedCanvas(3, 2);
    for (const int mode : {-1, 3, 999}) {
        const CanvasResult result = source.Distort(mode);
        ASSERT_FALSE(result) << mode;
        EXPECT_EQ(result.error(), CanvasError::kUnknownMode);
        EXPECT_FALSE(source.DistortedSize(mode)) << mode;
    }
}

// The sizes the program asks for before it distorts are the sizes built.
TEST(DistortTest, DistortedSizeIsTheBuiltSize) {
    const Canvas source = NumberedCanvas(5, 3);
    for (const Distortion mode :
         {Distortion::kSineWave, Distortion::kPolarSquare, Distortion::kPolarInPlace}) {
        const Canvas built = *source.Distort(mode);
        EXPECT_EQ(*source.DistortedSize(static_cast<int>(mode)),
                  (CanvasSize{built.width, built.height}));
    }
}

TEST(SineWaveTest, ColumnsShiftAlongOnePeriod) {
    const Canvas source = NumberedCanvas(6, 4);
    const Canvas result = Distorted(source, 0);
    ASSERT_EQ(result.width, 6);
    ASSERT_EQ(result.height, 4);
    // Column 3 keeps its own rows: sin(3.141592) is a tiny positive number.
    const int x = -1;  // opaque white
    const int expected[4][6] = {
        {0, 7, 8, 3, x, x}, {6, 13, 14, 9, x, x}, {12, 19, 20, 15, 4, 5}, {18, x, x, 21, 10, 11}};
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 6; ++j) {
            const int n = expected[k][j];
            EXPECT_EQ(result.At(j, k), n < 0 ? W : Numbered(n)) << j << ", " << k;
        }
    }
    EXPECT_EQ(source.pixels, NumberedCanvas(6, 4).pixels);  // the source is untouched
}

// The phase uses 3.141592, not pi: at a quarter of the width the sine is just
// below 1, so that column moves by one row less than the full amplitude.
TEST(SineWaveTest, QuarterColumnFallsShortOfTheAmplitude) {
    const Canvas source = NumberedCanvas(4, 4);
    const Canvas result = Distorted(source, 0);
    const auto P = [&](int x, int y) { return source.At(x, y); };
    EXPECT_EQ(result.At(1, 0), P(1, 1));
    EXPECT_EQ(result.At(1, 1), P(1, 2));
    EXPECT_EQ(result.At(1, 2), P(1, 3));
    EXPECT_EQ(result.At(1, 3), W);
}

TEST(SineWaveTest, OneRowSourceIsUnchanged) {
    const Canvas source = NumberedCanvas(7, 1);
    EXPECT_EQ(Distorted(source, 0).pixels, source.pixels);
}

TEST(SineWaveTest, NearestNeverMovesColourBetweenColumns) {
    const Canvas source = NumberedCanvas(9, 20);
    const Canvas result = Distorted(source, 0);
    for (int k = 0; k < 20; ++k) {
        for (int j = 0; j < 9; ++j) {
            const Rgba p = result.At(j, k);
            if (p != W) {
                EXPECT_EQ(p.r % 9, j) << j << ", " << k;
            }
        }
    }
}

TEST(PolarSquareTest, CentreRowOfAnEvenWidthSource) {
    const Canvas source = NumberedCanvas(4, 3);
    const Canvas result = Distorted(source, 1);
    ASSERT_EQ(result.width, 7);
    ASSERT_EQ(result.height, 7);
    const auto P = [&](int x, int y) { return source.At(x, y); };
    // Rightwards samples column 2; leftwards lands just past column 4, outside.
    const std::vector<Rgba> row = {result.pixels.begin() + 21, result.pixels.begin() + 28};
    EXPECT_EQ(row, (std::vector<Rgba>{W, W, W, P(2, 0), P(2, 1), P(2, 2), W}));
}

TEST(PolarSquareTest, CentreRowOfAnOddWidthSource) {
    const Canvas source = NumberedCanvas(5, 3);
    const Canvas result = Distorted(source, 1);
    const auto P = [&](int x, int y) { return source.At(x, y); };
    const std::vector<Rgba> row = {result.pixels.begin() + 21, result.pixels.begin() + 28};
    EXPECT_EQ(row, (std::vector<Rgba>{W, P(4, 2), P(4, 1), P(2, 0), P(2, 1), P(2, 2), W}));
    // Straight up lands just below column 1, straight down just past column 3.
    EXPECT_EQ(result.At(3, 2), P(0, 1));
    EXPECT_EQ(result.At(3, 4), P(3, 1));
}

TEST(PolarSquareTest, EverythingFromTheSourceHeightOutIsWhite) {
    for (const int mode : {0, 1, 2}) {
        Canvas source = NumberedCanvas(6, 5);
        source.SetSampleMode(mode);
        const Canvas result = Distorted(source, 1);
        const int h = 5;
        for (int v = -h; v <= h; ++v) {
            for (int i = -h; i <= h; ++i) {
                if (i * i + v * v >= h * h) {
                    EXPECT_EQ(result.At(i + h, v + h), W)
                        << "mode " << mode << " at " << i << ", " << v;
                }
            }
        }
        EXPECT_EQ(result.At(h, h), source.Sample(3, 0)) << "mode " << mode;
    }
}

// Sampling follows the source's mode; an unknown mode samples opaque black
// everywhere, corners included.
TEST(DistortTest, SamplesInTheSourceMode) {
    Canvas source = NumberedCanvas(4, 3);
    source.SetSampleMode(7);
    for (const int mode : {0, 1, 2}) {
        const Canvas result = Distorted(source, mode);
        for (const Rgba& p : result.pixels)
            ASSERT_EQ(p, kOpaqueBlack) << "mode " << mode;
    }
}

TEST(PolarInPlaceTest, WideSourceHoldsTheUpperHalfOfTheDisc) {
    const Canvas source = NumberedCanvas(9, 3);
    const Canvas disc = Distorted(source, 1);
    const Canvas result = Distorted(source, 2);
    ASSERT_EQ(result.width, 9);
    ASSERT_EQ(result.height, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(result.At(x, y), x < 7 ? disc.At(x, y) : kBlankWhite) << x << ", " << y;
        }
    }
}

// On a narrow source the samples of later columns run over into the next
// rows and replace those placed there before.
TEST(PolarInPlaceTest, NarrowSourceKeepsTheLastSampleOfEachPlace) {
    const Canvas source = NumberedCanvas(4, 3);
    const Canvas result = Distorted(source, 2);
    const auto P = [&](int x, int y) { return source.At(x, y); };
    const std::vector<Rgba> expected = {W,       W,       W, W,        //
                                        W,       W,       W, P(0, 2),  //
                                        P(1, 2), P(1, 2), W, P(0, 1)};
    EXPECT_EQ(result.pixels, expected);
}

}  // namespace
}  // namespace bmpfx
