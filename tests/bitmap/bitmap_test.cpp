// The in-memory bitmap: size, depth, palettes, pixel and colour access,
// resolution and copies.
#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bitmap/warnings.h>

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

namespace bmpfx {
namespace {

// BgraPixel fields run blue, green, red, alpha. This is the colour GetColor returns for an index
// with no palette entry, and the colour SetSize fills every pixel with.
constexpr BgraPixel kTransparentWhite{255, 255, 255, 0};

// Takes red, green and blue in that order, stores them in BgraPixel's blue-first order, and sets
// alpha 0, which is how palette entries are compared in these tests.
BgraPixel Rgb(int red, int green, int blue) {
    return BgraPixel{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
                     static_cast<std::uint8_t>(red), 0};
}

// Every pixel different, so a misplaced pixel shows.
void FillPattern(Bitmap& b) {
    // Blue is x, green is y, red is x + y and alpha is 7, so (3, 2) becomes {3, 2, 5, 7}. That
    // value is checked after the refused resizes.
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            b.SetPixel(x, y,
                       BgraPixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                 static_cast<std::uint8_t>(x + y), 7});
        }
    }
}

TEST(Bitmap, DefaultIsOnePixelAtTwentyFourBitsWithoutPalette) {
    Bitmap b;
    EXPECT_EQ(b.Width(), 1);
    EXPECT_EQ(b.Height(), 1);
    EXPECT_EQ(b.BitDepth(), 24);
    // At 24 bits the colour count is 2 to the 24th, 16777216, even though there is no palette.
    EXPECT_EQ(b.NumberOfColors(), 16777216);
    EXPECT_EQ(b.GetColor(0), kTransparentWhite);
    // A 24-bit bitmap has no palette, so even entry 0 cannot be set.
    EXPECT_FALSE(b.SetColor(0, Rgb(1, 2, 3)));
    EXPECT_EQ(b.xPelsPerMeter, 0);
    EXPECT_EQ(b.yPelsPerMeter, 0);
}

// Grids over INT_MAX pixels, and on a 32-bit system grids whose bytes pass
// SIZE_MAX, are refused before anything is allocated; a product that wraps
// a 32-bit size_t (65536 x 65537 is 65536 there) never passes for a small one.
TEST(Bitmap, SetSizeRefusesSidesBelowOneOrGridsTooLargeAndKeepsTheImage) {
    Bitmap b;
    ASSERT_TRUE(b.SetSize(4, 3));
    FillPattern(b);
    // 46341 squared is 2147488281, just over INT_MAX (2147483647). 65536 x 65537 and INT_MAX x 2
    // are far beyond it.
    std::vector<std::pair<int, int>> refused{
        {0, 5}, {5, 0}, {-1, -1}, {65536, 65537}, {46341, 46341}, {INT_MAX, 2}, {2, INT_MAX}};
    if constexpr (sizeof(std::size_t) == 4) {
        // Fewer than INT_MAX pixels, more than 4 GiB of them.
        refused.insert(refused.end(), {{32768, 32769}, {1 << 30, 1}});
    }
    for (auto [w, h] : refused) {
        EXPECT_FALSE(b.SetSize(w, h)) << w << " x " << h;
        // Each refusal must leave the 4 x 3 size and the pattern in place; the bottom-right pixel
        // is checked after the loop.
        EXPECT_EQ(b.Width(), 4);
        EXPECT_EQ(b.Height(), 3);
    }
    EXPECT_EQ(b.GetPixel(3, 2), (BgraPixel{3, 2, 5, 7}));
}

TEST(Bitmap, SetSizeWhitensEveryPixelEvenWhereSizesOverlap) {
    Bitmap b;
    ASSERT_TRUE(b.SetSize(4, 3));
    FillPattern(b);
    // Shrinking never crops: every one of the 6 remaining pixels is reset to kTransparentWhite,
    // including those that overlapped the old grid.
    ASSERT_TRUE(b.SetSize(3, 2));
    EXPECT_EQ(b.pixels.size(), 6u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(b.GetPixel(x, y), kTransparentWhite);
}

TEST(Bitmap, SetBitDepthAcceptsOnlyTheSixDepths) {
    Bitmap b;
    for (int depth : {0, 2, 3, 12, 33, -8}) {
        EXPECT_FALSE(b.SetBitDepth(depth)) << depth;
        EXPECT_EQ(b.BitDepth(), 24);
    }
    // Once the bitmap is at 8 bits, an invalid depth keeps both the depth and its 256-entry
    // palette.
    ASSERT_TRUE(b.SetBitDepth(8));
    EXPECT_FALSE(b.SetBitDepth(2));
    EXPECT_EQ(b.BitDepth(), 8);
    EXPECT_EQ(b.palette.size(), 256u);
}

TEST(Bitmap, DepthDecidesPaletteAndNumberOfColors) {
    struct Case {
        int depth;
        int colors;
        std::size_t paletteSize;
    };
    for (const Case c : {Case{1, 2, 2}, Case{4, 16, 16}, Case{8, 256, 256}, Case{16, 65536, 0},
                         Case{24, 16777216, 0}, Case{32, 16777216, 0}}) {
        Bitmap b;
        ASSERT_TRUE(b.SetBitDepth(8));  // a palette to lose
        ASSERT_TRUE(b.SetBitDepth(c.depth));
        EXPECT_EQ(b.NumberOfColors(), c.colors) << c.depth;
        EXPECT_EQ(b.palette.size(), c.paletteSize) << c.depth;
    }
}

TEST(Bitmap, SetBitDepthRebuildsThePaletteAndKeepsPixels) {
    Bitmap b;
    ASSERT_TRUE(b.SetSize(2, 2));
    FillPattern(b);
    ASSERT_TRUE(b.SetBitDepth(8));
    ASSERT_TRUE(b.SetColor(5, Rgb(1, 2, 3)));
    // Setting the depth it already has still rebuilds the default palette, so entry 5 is back to
    // (128, 0, 128) while the pixels stay as they were.
    ASSERT_TRUE(b.SetBitDepth(8));
    EXPECT_EQ(b.GetColor(5), Rgb(128, 0, 128));
    EXPECT_EQ(b.GetPixel(1, 1), (BgraPixel{1, 1, 2, 7}));
}

TEST(Bitmap, CoordinatesAreClampedPerAxis) {
    Bitmap b;
    ASSERT_TRUE(b.SetSize(4, 3));
    FillPattern(b);
    // Each axis clamps on its own: x -5 becomes 0 and y 1000 becomes 2, so (-5, 1000) reads (0,
    // 2).
    EXPECT_EQ(b.GetPixel(-5, 1000), b.GetPixel(0, 2));
    EXPECT_EQ(b.GetPixel(4, -1), b.GetPixel(3, 0));
    EXPECT_EQ(b.GetPixel(0, 2), (BgraPixel{0, 2, 2, 7}));
    EXPECT_EQ(b.GetPixel(3, 0), (BgraPixel{3, 0, 3, 7}));
    // PixelRef clamps too, so a write at (100, 100) lands on the bottom-right pixel (3, 2).
    b.PixelRef(100, 100).red = 99;
    EXPECT_EQ(b.GetPixel(3, 2).red, 99);
}

TEST(Bitmap, PaletteIndicesOutsideThePaletteAreRefused) {
    Bitmap b;
    ASSERT_TRUE(b.SetBitDepth(4));
    // 16 is one past the end of a 4-bit palette. Reads outside it give kTransparentWhite and
    // writes are refused.
    for (int index : {16, -1, 256}) {
        EXPECT_EQ(b.GetColor(index), kTransparentWhite) << index;
        EXPECT_FALSE(b.SetColor(index, Rgb(1, 2, 3))) << index;
    }
    EXPECT_TRUE(b.SetColor(15, Rgb(1, 2, 3)));
    EXPECT_EQ(b.GetColor(15), Rgb(1, 2, 3));
}

TEST(Bitmap, IntPowMultipliesExponentTimes) {
    EXPECT_EQ(IntPow(2, 0), 1);
    // A negative exponent multiplies zero times and gives 1, like exponent 0.
    EXPECT_EQ(IntPow(2, -3), 1);
    EXPECT_EQ(IntPow(2, 10), 1024);
    EXPECT_EQ(IntPow(-3, 3), -27);
    EXPECT_EQ(IntPow(2, 31), INT_MIN);  // wraps as 32-bit arithmetic does
}

TEST(Bitmap, ResolutionPassesThroughWholeDotsPerInch) {
    Bitmap b;
    struct Case {
        int dpi;
        int pelsPerMeter;
    };
    // Both directions truncate. 96 dpi is 3779.5 pels per metre and is stored as 3779. 11811 pels
    // per metre is 299.9994 dpi and reads back as 299.
    for (const Case c : {Case{96, 3779}, Case{72, 2834}, Case{300, 11811}, Case{0, 0}}) {
        b.SetDotsPerInch(c.dpi, c.dpi);
        EXPECT_EQ(b.xPelsPerMeter, c.pelsPerMeter) << c.dpi;
        EXPECT_EQ(b.yPelsPerMeter, c.pelsPerMeter) << c.dpi;
    }
    b.xPelsPerMeter = 11811;
    b.yPelsPerMeter = 3780;
    EXPECT_EQ(b.HorizontalDotsPerInch(), 299);
    EXPECT_EQ(b.VerticalDotsPerInch(), 96);
}

TEST(Bitmap, QueryingAnUnsetResolutionStoresNinetySixDotsPerInch) {
    Bitmap b;
    // Reading an unset (0) axis writes 3780 into that axis only; the vertical field stays 0 until
    // it is read.
    EXPECT_EQ(b.HorizontalDotsPerInch(), 96);
    EXPECT_EQ(b.xPelsPerMeter, 3780);
    EXPECT_EQ(b.yPelsPerMeter, 0);
    EXPECT_EQ(b.VerticalDotsPerInch(), 96);
    EXPECT_EQ(b.yPelsPerMeter, 3780);
}

TEST(Bitmap, CopyLosesResolutionThroughDotsPerInch) {
    Bitmap source;
    source.xPelsPerMeter = 3780;
    source.yPelsPerMeter = 3780;
    // A copy stores the source's dots per inch back as pels per metre. 3780 reads as 96 dpi and is
    // stored as 3779. A second copy reads 3779 as 95 dpi and stores 3740.
    Bitmap copy(source);
    EXPECT_EQ(copy.xPelsPerMeter, 3779);
    EXPECT_EQ(copy.yPelsPerMeter, 3779);
    Bitmap copyOfCopy(copy);
    EXPECT_EQ(copyOfCopy.xPelsPerMeter, 3740);
    EXPECT_EQ(copyOfCopy.yPelsPerMeter, 3740);

    Bitmap unset;
    Bitmap fromUnset(unset);
    // Copying an unset source writes the 3780 default into the source itself, because the copy
    // queries its dots per inch.
    EXPECT_EQ(unset.xPelsPerMeter, 3780);
    EXPECT_EQ(unset.yPelsPerMeter, 3780);
    EXPECT_EQ(fromUnset.xPelsPerMeter, 3779);
}

TEST(Bitmap, CopyTakesDepthSizePixelsAndPaletteButNoExtraBlocks) {
    Bitmap source;
    ASSERT_TRUE(source.SetBitDepth(8));
    ASSERT_TRUE(source.SetSize(5, 3));
    FillPattern(source);
    // Every entry is overwritten, so equal palettes show the copy took them rather than rebuilding
    // the defaults. Entry 9 is (9, 246, 3).
    for (int i = 0; i < 256; ++i)
        source.SetColor(i, Rgb(i, 255 - i, 3));
    source.extraBlock1.assign(4, 1);
    source.extraBlock2.assign(2, 2);

    Bitmap copy(source);
    EXPECT_EQ(copy.BitDepth(), 8);
    EXPECT_EQ(copy.Width(), 5);
    EXPECT_EQ(copy.Height(), 3);
    EXPECT_EQ(copy.pixels, source.pixels);
    EXPECT_EQ(copy.palette, source.palette);
    EXPECT_EQ(copy.GetColor(9), Rgb(9, 246, 3));
    EXPECT_TRUE(copy.extraBlock1.empty());
    EXPECT_TRUE(copy.extraBlock2.empty());

    // A write to the copy must not reach the source's pixel, which is still 0.
    copy.PixelRef(0, 0).red = 200;  // independent storage
    EXPECT_EQ(source.GetPixel(0, 0).red, 0);
}

TEST(Bitmap, AMovedFromBitmapIsAValidDefaultBitmap) {
    Bitmap source;
    ASSERT_TRUE(source.SetBitDepth(4));
    ASSERT_TRUE(source.SetSize(3, 2));
    FillPattern(source);
    source.xPelsPerMeter = 500;
    const std::vector<BgraPixel> pixels = source.pixels;

    Bitmap moved(std::move(source));
    EXPECT_EQ(moved.Width(), 3);
    EXPECT_EQ(moved.BitDepth(), 4);
    EXPECT_EQ(moved.pixels, pixels);
    EXPECT_EQ(moved.xPelsPerMeter, 500);

    Bitmap assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.pixels, pixels);
    // The 16-entry 4-bit palette travels through both the move construction and the move
    // assignment.
    EXPECT_EQ(assigned.palette.size(), 16u);
    // After a move, both donors are reset to the default bitmap: 1 x 1, 24 bits, one pixel, no
    // palette and resolution 0.
    for (const Bitmap* left : {&source, &moved}) {
        EXPECT_EQ(left->Width(), 1);
        EXPECT_EQ(left->Height(), 1);
        EXPECT_EQ(left->BitDepth(), 24);
        EXPECT_EQ(left->pixels.size(), 1u);
        EXPECT_TRUE(left->palette.empty());
        EXPECT_EQ(left->xPelsPerMeter, 0);
    }
}

TEST(Bitmap, DefaultPalettesHoldTheFixedTables) {
    struct Case {
        int depth;
        int index;
        BgraPixel color;
    };
    const Case cases[] = {
        {1, 0, Rgb(0, 0, 0)},         {1, 1, Rgb(255, 255, 255)},   {4, 1, Rgb(128, 0, 0)},
        {4, 6, Rgb(0, 128, 128)},     {4, 7, Rgb(128, 128, 128)},   {4, 8, Rgb(192, 192, 192)},
        {4, 9, Rgb(255, 0, 0)},       {4, 12, Rgb(0, 0, 255)},      {4, 15, Rgb(255, 255, 255)},
        {8, 0, Rgb(0, 0, 0)},         {8, 1, Rgb(128, 0, 0)},       {8, 5, Rgb(128, 0, 128)},
        {8, 7, Rgb(192, 192, 192)},   {8, 8, Rgb(192, 220, 192)},   {8, 9, Rgb(166, 202, 240)},
        {8, 10, Rgb(64, 32, 0)},      {8, 100, Rgb(128, 128, 64)},  {8, 245, Rgb(160, 192, 192)},
        {8, 246, Rgb(255, 251, 240)}, {8, 247, Rgb(160, 160, 164)}, {8, 248, Rgb(128, 128, 128)},
        {8, 249, Rgb(255, 0, 0)},     {8, 252, Rgb(0, 0, 255)},     {8, 255, Rgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        Bitmap b;
        ASSERT_TRUE(b.SetBitDepth(c.depth));
        EXPECT_EQ(b.GetColor(c.index), c.color) << c.depth << " bits, entry " << c.index;
    }
}

TEST(Bitmap, BuildDefaultPaletteRestoresTheTableOnlyAtIndexedDepths) {
    Bitmap b;
    ASSERT_TRUE(b.SetBitDepth(4));
    ASSERT_TRUE(b.SetColor(3, Rgb(9, 9, 9)));
    EXPECT_TRUE(b.BuildDefaultPalette());
    // Rebuilding replaces the custom entry 3 with the table's (128, 128, 0).
    EXPECT_EQ(b.GetColor(3), Rgb(128, 128, 0));
    for (int depth : {16, 24, 32}) {
        ASSERT_TRUE(b.SetBitDepth(depth));
        // Non-indexed depths have no table, so the call fails and the palette stays empty.
        EXPECT_FALSE(b.BuildDefaultPalette()) << depth;
        EXPECT_TRUE(b.palette.empty());
    }
}

TEST(Bitmap, GrayPalettesAreEvenRamps) {
    struct Case {
        int depth;
        int index;
        int level;
    };
    for (const Case c : {Case{1, 0, 0}, Case{1, 1, 255}, Case{4, 1, 17}, Case{4, 15, 255},
                         Case{8, 0, 0}, Case{8, 77, 77}, Case{8, 255, 255}}) {
        Bitmap b;
        ASSERT_TRUE(b.SetBitDepth(c.depth));
        ASSERT_TRUE(b.BuildGrayPalette());
        EXPECT_EQ(b.GetColor(c.index), Rgb(c.level, c.level, c.level))
            << c.depth << " bits, entry " << c.index;
    }
    Bitmap b;
    // The default 24-bit bitmap has no palette, so there is no ramp to build.
    EXPECT_FALSE(b.BuildGrayPalette());
}

TEST(Bitmap, WarningsSwitch) {
    // This assumes warnings start enabled; the rescale tests switch them back on when they finish.
    EXPECT_TRUE(WarningsEnabled());
    DisableWarnings();
    EXPECT_FALSE(WarningsEnabled());
    EnableWarnings();
    EXPECT_TRUE(WarningsEnabled());
}

}  // namespace
}  // namespace bmpfx
