/*
 * Tests Rescale, which resizes a bitmap in place from a mode letter and a number: percent ('P'),
 * target width ('W'), target height ('H') or fit the longer side ('F'), in either case. The side
 * that is not given scales in proportion and truncates, and a result below 1 becomes 1. New pixels
 * blend their neighbours with the corners aligned and channels truncated. Alpha is zeroed
 * everywhere except the bottom-right pixel, and the result is 24 bits with no palette. Further
 * cases check the resolution fields, unknown modes and sizes too large to build.
 */
#include <bmpfx/bitmap/rescale.h>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include <bmpfx/bitmap/warnings.h>

namespace bmpfx {
namespace {

// Sets all three colour channels to v and alpha to the given value, default 0.
BgraPixel Grey(int v, int alpha = 0) {
    const auto c = static_cast<std::uint8_t>(v);
    return BgraPixel{c, c, c, static_cast<std::uint8_t>(alpha)};
}

// Rows from the top.
Bitmap FromRows(const std::vector<std::vector<BgraPixel>>& rows, int depth = 24) {
    Bitmap b;
    b.SetBitDepth(depth);
    // The width comes from the first row, so every row must be at least that long.
    b.SetSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            b.SetPixel(x, y, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
        }
    }
    return b;
}

// Every pixel distinct, alpha included.
Bitmap Gradient(int w, int h) {
    Bitmap b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Blue is 3x + 5y, green 17y + 1, red 29x + 2 and alpha 100 + x + y, each wrapped into
            // a byte; (1, 1) gives {8, 18, 31, 102}.
            b.SetPixel(x, y,
                       BgraPixel{static_cast<std::uint8_t>(3 * x + 5 * y),
                                 static_cast<std::uint8_t>(17 * y + 1),
                                 static_cast<std::uint8_t>(29 * x + 2),
                                 static_cast<std::uint8_t>(100 + x + y)});
        }
    }
    return b;
}

void ExpectGreyRows(const Bitmap& b, const std::vector<std::vector<int>>& rows) {
    // The size is asserted first so the loops below never index outside the expected rows; alpha
    // is not checked here.
    ASSERT_EQ(b.Height(), static_cast<int>(rows.size()));
    ASSERT_EQ(b.Width(), static_cast<int>(rows[0].size()));
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            const int v = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const BgraPixel p = b.GetPixel(x, y);
            EXPECT_EQ(p.red, v) << "at (" << x << ", " << y << ")";
            EXPECT_EQ(p.green, v) << "at (" << x << ", " << y << ")";
            EXPECT_EQ(p.blue, v) << "at (" << x << ", " << y << ")";
        }
    }
}

// Every alpha is 0 but the bottom-right one, which is `corner`.
void ExpectAlphaRule(const Bitmap& b, int corner) {
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            const bool last = x == b.Width() - 1 && y == b.Height() - 1;
            EXPECT_EQ(b.GetPixel(x, y).alpha, last ? corner : 0) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST(RescaleTest, InterpolatesWithCornersAligned) {
    Bitmap b = FromRows({{Grey(0, 3), Grey(100, 4)}, {Grey(200, 5), Grey(50, 6)}});
    // The height follows the width: 3 / 2 x 2 = 3. The centre blends 0, 100, 200 and 50 into 87.5.
    // Row 1 blends only vertically: (0 + 200) / 2 = 100 and (100 + 50) / 2 = 75.
    ASSERT_TRUE(Rescale(b, 'W', 3));
    // 87.5 truncates to 87.
    ExpectGreyRows(b, {{0, 50, 100}, {100, 87, 75}, {200, 125, 50}});
    ExpectAlphaRule(b, 6);
}

TEST(RescaleTest, LastColumnBlendsItsNeighboursAndTruncates) {
    Bitmap b = FromRows({{Grey(0, 9), Grey(255, 77)}});
    // This is 2 x 1 scaled to 3 wide; the height is 3 / 2 x 1 = 1.5, which truncates to 1.
    ASSERT_TRUE(Rescale(b, 'W', 3));
    // 127.5 truncates to 127; only the corner keeps its alpha.
    ExpectGreyRows(b, {{0, 127, 255}});
    ExpectAlphaRule(b, 77);
}

// Blue is summed in another order than red and green, and the roundings differ.
TEST(RescaleTest, SummationOrderShowsInAUniformImage) {
    Bitmap b = FromRows({{Grey(100), Grey(100)}, {Grey(100), Grey(100, 200)}});
    ASSERT_TRUE(Rescale(b, 'W', 7));
    ASSERT_EQ(b.Width(), 7);
    ASSERT_EQ(b.Height(), 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            BgraPixel expected = Grey(100);
            // Blue stays 100 while green and red drop to 99 at these two points, and the reverse
            // happens at (5, 4). Exact values are pinned, so any change to the order of summation
            // shows here.
            if ((x == 1 && y == 5) || (x == 5 && y == 1)) expected = BgraPixel{100, 99, 99, 0};
            if (x == 5 && y == 4) expected = BgraPixel{99, 100, 100, 0};
            if (x == 6 && y == 6) expected.alpha = 200;
            EXPECT_EQ(b.GetPixel(x, y), expected) << "at (" << x << ", " << y << ")";
        }
    }
}

// A rescale stores the default resolution into an unset field and keeps a set one.
TEST(RescaleTest, UnsetResolutionBecomesTheDefault) {
    Bitmap b = Gradient(5, 4);
    b.xPelsPerMeter = 0;
    b.yPelsPerMeter = 2835;
    // 50 percent of 5 x 4 is 2 x 2.
    ASSERT_TRUE(Rescale(b, 'P', 50));
    EXPECT_EQ(b.xPelsPerMeter, 3780);
    // 2835 survives exactly, so it does not pass through dots per inch the way a copy does, which
    // would turn it into 2834.
    EXPECT_EQ(b.yPelsPerMeter, 2835);
}

TEST(RescaleTest, HundredPercentKeepsColoursAndSetsDepth24) {
    for (const int depth : {1, 8, 16, 32}) {
        Bitmap source = Gradient(5, 4);
        // The expected source goes through the same depth change, so the test expects only what
        // Rescale adds: depth 24, no palette, and alpha cleared outside the corner.
        source.SetBitDepth(depth);
        Bitmap b = Gradient(5, 4);
        b.SetBitDepth(depth);
        ASSERT_TRUE(Rescale(b, 'P', 100));
        EXPECT_EQ(b.BitDepth(), 24);
        EXPECT_TRUE(b.palette.empty());
        ASSERT_EQ(b.Width(), 5);
        ASSERT_EQ(b.Height(), 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                BgraPixel expected = source.GetPixel(x, y);
                if (x != 4 || y != 3) expected.alpha = 0;
                EXPECT_EQ(b.GetPixel(x, y), expected) << "at (" << x << ", " << y << ")";
            }
        }
    }
}

// One resize case: the old size, the mode letter and number, and the size Rescale must produce.
struct SizeCase {
    std::string name;
    int width;
    int height;
    char mode;
    int n;
    int newWidth;
    int newHeight;
    // Test names show the case's name, not the record's bytes.
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class RescaleSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RescaleSizeTest, ChoosesTheNewSize) {
    const SizeCase& c = GetParam();
    Bitmap b = Gradient(c.width, c.height);
    ASSERT_TRUE(Rescale(b, c.mode, c.n));
    EXPECT_EQ(b.Width(), c.newWidth);
    EXPECT_EQ(b.Height(), c.newHeight);
}

// Worked cases: 4 x 3 at 50 percent gives 2 x 1.5, truncated to 2 x 1. 'W' 25 on 10 x 4 gives a
// height of 25 x 4 / 10 = 10. 'F' 100 on 300 x 200 sets the longer side to 100 and the other to
// 100 x 200 / 300 = 66.
INSTANTIATE_TEST_SUITE_P(
    Modes, RescaleSizeTest,
    ::testing::Values(
        SizeCase{"Percent", 4, 3, 'P', 50, 2, 1}, SizeCase{"PercentLowerCase", 4, 3, 'p', 50, 2, 1},
        SizeCase{"PercentUp", 3, 2, 'P', 250, 7, 5}, SizeCase{"Width", 10, 4, 'W', 25, 25, 10},
        SizeCase{"WidthLowerCase", 10, 4, 'w', 5, 5, 2}, SizeCase{"Height", 10, 4, 'H', 6, 15, 6},
        SizeCase{"HeightLowerCase", 10, 4, 'h', 2, 5, 2},
        SizeCase{"FitLandscape", 300, 200, 'F', 100, 100, 66},
        SizeCase{"FitPortrait", 200, 300, 'f', 100, 66, 100},
        SizeCase{"FitSquareByHeight", 5, 5, 'F', 3, 3, 3},
        SizeCase{"ZeroWidthBecomesOne", 10, 10, 'W', 0, 1, 1},
        SizeCase{"NegativeBecomesOne", 10, 10, 'H', -7, 1, 1},
        SizeCase{"ZeroPercentBecomesOne", 10, 10, 'P', 0, 1, 1},
        // The product leaves the int range below.
        SizeCase{"PercentProductBelowInt", 200, 200, 'P', INT_MIN, 1, 1},
        SizeCase{"OneColumnUp", 1, 2, 'W', 3, 3, 6}, SizeCase{"OneRowUp", 2, 1, 'H', 2, 4, 2},
        SizeCase{"OnePixelUp", 1, 1, 'P', 300, 3, 3},
        SizeCase{"OnePixelStays", 1, 1, 'F', 1, 1, 1}),
    [](const auto& info) { return info.param.name; });

// The last column and row fall exactly on the old last column and row; a
// side of 1 is only that, and 1 x 1 is the old bottom-right pixel.
TEST(RescaleTest, LastColumnAndRowRules) {
    const std::vector<BgraPixel> ramp = {Grey(0), Grey(40), Grey(80), Grey(120), Grey(160, 8)};
    {
        SCOPED_TRACE("width 1 takes the old last column");
        std::vector<std::vector<BgraPixel>> rows;
        for (const BgraPixel& p : ramp)
            rows.push_back({Grey(9), p});
        Bitmap b = FromRows(rows);        // 2 x 5
        // The 1-wide result takes the old last column, the ramp, so the Grey(9) column never
        // shows.
        ASSERT_TRUE(Rescale(b, 'H', 4));  // floor(4 / 5 * 2) = 1 wide
        // Rows fall at 0, 4/3 and 8/3: 53.3 and 106.7 truncate.
        ExpectGreyRows(b, {{0}, {53}, {106}, {160}});
        ExpectAlphaRule(b, 8);
    }
    {
        SCOPED_TRACE("height 1 takes the old last row");
        Bitmap b = FromRows({{Grey(9), Grey(9), Grey(9), Grey(9), Grey(9)}, ramp});  // 5 x 2
        ASSERT_TRUE(Rescale(b, 'W', 4));  // floor(4 / 5 * 2) = 1 high
        ExpectGreyRows(b, {{0, 53, 106, 160}});
        ExpectAlphaRule(b, 8);
    }
    {
        SCOPED_TRACE("1 x 1 is the old bottom-right pixel");
        Bitmap b = Gradient(10, 10);
        // Width 0 becomes 1, and the proportional height 0 x 10 / 10 becomes 1 as well.
        ASSERT_TRUE(Rescale(b, 'W', 0));
        ASSERT_EQ(b.Width(), 1);
        ASSERT_EQ(b.Height(), 1);
        EXPECT_EQ(b.GetPixel(0, 0), Gradient(10, 10).GetPixel(9, 9));
    }
    {
        // The neighbour beyond a single old column is that column again.
        SCOPED_TRACE("one old column");
        Bitmap b = FromRows({{Grey(0)}, {Grey(100, 3)}});  // 1 x 2
        // Both new columns sample the single old column, so they match. Rows fall a quarter of the
        // way apart and step by 25.
        ASSERT_TRUE(Rescale(b, 'H', 5));                   // floor(5 / 2 * 1) = 2 wide
        ExpectGreyRows(b, {{0, 0}, {25, 25}, {50, 50}, {75, 75}, {100, 100}});
        ExpectAlphaRule(b, 3);
    }
    {
        SCOPED_TRACE("one old row");
        Bitmap b = FromRows({{Grey(0), Grey(100, 3)}});  // 2 x 1
        // Both new rows sample the single old row, so they repeat 0, 25, 50, 75, 100.
        ASSERT_TRUE(Rescale(b, 'W', 5));                 // floor(5 / 2 * 1) = 2 high
        ExpectGreyRows(b, {{0, 25, 50, 75, 100}, {0, 25, 50, 75, 100}});
        ExpectAlphaRule(b, 3);
    }
}

// Everything that can tell two bitmaps apart.
void ExpectSameBitmap(const Bitmap& a, const Bitmap& b) {
    // Compares depth, size, pixels, palette and both resolution fields, which covers the default
    // 3780 that a rescale can write.
    EXPECT_EQ(a.BitDepth(), b.BitDepth());
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Height(), b.Height());
    EXPECT_TRUE(a.pixels == b.pixels);
    EXPECT_TRUE(a.palette == b.palette);
    EXPECT_EQ(a.xPelsPerMeter, b.xPelsPerMeter);
    EXPECT_EQ(a.yPelsPerMeter, b.yPelsPerMeter);
}

TEST(RescaleTest, UnknownModeLeavesTheBitmapAndReportsWhileWarningsAreOn) {
    const Bitmap original = [] {
        Bitmap b = Gradient(3, 2);
        b.SetBitDepth(8);
        return b;
    }();
    for (const bool warnings : {true, false}) {
        // Warnings are a process-wide switch, so each pass sets it explicitly.
        warnings ? EnableWarnings() : DisableWarnings();
        for (const char mode : {'X', 'x', 'Q', '\0', '%'}) {
            Bitmap b = Gradient(3, 2);
            b.SetBitDepth(8);
            ::testing::internal::CaptureStderr();
            // Stderr is captured around this single call so only its message is compared. For '\0'
            // the text is not compared.
            EXPECT_FALSE(Rescale(b, mode, 50));
            const std::string err = ::testing::internal::GetCapturedStderr();
            // A failed call must leave the 8-bit palette, pixels and unset resolution exactly as
            // they were.
            ExpectSameBitmap(b, original);
            if (!warnings) {
                EXPECT_EQ(err, "");
            } else if (mode != '\0') {
                EXPECT_EQ(err, std::string("Bitmap Error: Unknown rescale mode ") + mode +
                                   " requested\n");
            }
        }
    }
    // Switched back on so later tests see warnings enabled, as the bitmap WarningsSwitch test
    // expects.
    EnableWarnings();
}

// Sizes beyond an int, or beyond memory, fail without touching the bitmap,
// not even the default resolution that copying would store into it.
TEST(RescaleTest, SizesTooLargeFailAndLeaveTheBitmap) {
    struct Case {
        const char* name;
        int width, height;
        char mode;
        int n;
    };
    // 200 x INT_MAX percent overflows an int before the division by 100. 'W' INT_MAX on 1 x 1000
    // needs a height of INT_MAX x 1000. 'P' 2000000000 on 100 x 100 gives sides of 2e9, which fit
    // in an int, but 4e18 pixels.
    const Case cases[] = {
        {"PercentProductBeyondInt", 200, 200, 'P', INT_MAX},
        {"ProportionalBeyondInt", 1, 1000, 'W', INT_MAX},
        {"ProportionalWidthBeyondInt", 1000, 1, 'H', INT_MAX},
        // 2e9 x 2e9 pixels fit in ints but not in memory.
        {"TooLargeToAllocate", 100, 100, 'P', 2000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b = Gradient(c.width, c.height);
        const Bitmap original = Gradient(c.width, c.height);
        EXPECT_FALSE(Rescale(b, c.mode, c.n));
        // The resolution must still be 0, so the call failed before anything queried and stored
        // the default.
        ExpectSameBitmap(b, original);
    }
}

}  // namespace
}  // namespace bmpfx
