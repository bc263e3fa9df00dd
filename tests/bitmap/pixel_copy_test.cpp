#include <bmpfx/bitmap/pixel_copy.h>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace bmpfx {
namespace {

// Pixel (x, y) of a source is (x, y, 1, 200 + x): every pixel names itself.
BgraPixel Tag(int x, int y) {
    return BgraPixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 1,
                     static_cast<std::uint8_t>(200 + x)};
}

Bitmap Tagged(int w, int h) {
    Bitmap b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Tag(x, y));
    return b;
}

// A destination: every pixel (9, 9, 9, 9), which no tagged pixel is.
constexpr BgraPixel kUntouched{9, 9, 9, 9};
Bitmap Blank(int w, int h) {
    Bitmap b;
    b.SetSize(w, h);
    for (BgraPixel& p : b.pixels)
        p = kUntouched;
    return b;
}

// Expects destination pixel (x, y) to be Tag(x + dx, y + dy) inside the given
// destination rectangle and untouched everywhere else.
void ExpectPlaced(const Bitmap& d, int x0, int y0, int x1, int y1, int dx, int dy) {
    for (int y = 0; y < d.Height(); ++y) {
        for (int x = 0; x < d.Width(); ++x) {
            const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            EXPECT_EQ(d.GetPixel(x, y), inside ? Tag(x + dx, y + dy) : kUntouched)
                << "at (" << x << ", " << y << ")";
        }
    }
}

TEST(CopyPixelTest, ClampsBothPositions) {
    const Bitmap source = Tagged(4, 3);
    Bitmap d = Blank(3, 3);
    CopyPixel(source, 10, -4, d, 0, 0);
    EXPECT_EQ(d.GetPixel(0, 0), Tag(3, 0));
    CopyPixel(source, 1, 2, d, 7, -1);  // lands on (2, 0)
    EXPECT_EQ(d.GetPixel(2, 0), Tag(1, 2));
    CopyPixel(source, -1, 99, d, 1, 1);
    EXPECT_EQ(d.GetPixel(1, 1), Tag(0, 2));
}

TEST(CopyPixelTest, TransparentColourIsTestedOnRedGreenBlueOnly) {
    const BgraPixel transparent{255, 0, 255, 17};  // blue, green, red, alpha
    struct Case {
        BgraPixel pixel;
        bool copied;
    };
    const Case cases[] = {
        {{255, 0, 255, 17}, false}, {{255, 0, 255, 0}, false}, {{255, 0, 255, 255}, false},
        {{254, 0, 255, 17}, true},  {{255, 1, 255, 17}, true}, {{255, 0, 254, 17}, true},
    };
    for (const Case& c : cases) {
        Bitmap source;
        source.SetPixel(0, 0, c.pixel);
        Bitmap d = Blank(1, 1);
        CopyPixelTransparent(source, 0, 0, d, 0, 0, transparent);
        EXPECT_EQ(d.GetPixel(0, 0), c.copied ? c.pixel : kUntouched);
    }
}

struct RangeCase {
    const char* name;
    int sourceWidth, sourceHeight;
    int left, right, rowA, rowB;
    int destWidth, destHeight, destX, destY;
    // The destination rectangle written, inclusive, and the offset back to the source.
    int x0, y0, x1, y1, dx, dy;
    // Test names show the case's name, not the record's bytes.
    friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
};

class CopyPixelRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(CopyPixelRangeTest, ClipsAndPlaces) {
    const RangeCase& c = GetParam();
    const Bitmap source = Tagged(c.sourceWidth, c.sourceHeight);
    Bitmap d = Blank(c.destWidth, c.destHeight);
    CopyPixelRange(source, c.left, c.right, c.rowA, c.rowB, d, c.destX, c.destY);
    ExpectPlaced(d, c.x0, c.y0, c.x1, c.y1, c.dx, c.dy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyPixelRangeTest,
    ::testing::Values(
        RangeCase{"Whole", 5, 4, 0, 4, 3, 0, 5, 4, 0, 0, 0, 0, 4, 3, 0, 0},
        RangeCase{"WholeRowsInOrder", 5, 4, 0, 4, 0, 3, 5, 4, 0, 0, 0, 0, 4, 3, 0, 0},
        RangeCase{"LeftAfterRight", 5, 4, 5, 2, 0, 3, 5, 4, 0, 0, -1, -1, -2, -2, 0, 0},
        // Right 8 becomes 2 + 4 - 1 - 1 = 4, last row 1 + 4 - 2 - 1 = 2.
        RangeCase{"CutToTheDestination", 10, 10, 2, 8, 1, 3, 4, 4, 1, 2, 1, 2, 3, 3, 1, -1},
        // A left column raised to 0 still lands on destX.
        RangeCase{"NegativeLeft", 6, 3, -3, 2, 0, 0, 8, 2, 2, 1, 2, 1, 4, 1, -2, -1},
        RangeCase{"NegativeRows", 3, 6, 0, 2, -5, 1, 5, 5, 1, 1, 1, 1, 3, 2, -1, -1},
        RangeCase{"BeyondTheSource", 3, 3, 1, 50, 2, 80, 6, 6, 0, 0, 0, 0, 1, 0, 1, 2},
        RangeCase{"OnePixelDestination", 5, 5, 3, 4, 2, 4, 1, 1, 0, 0, 0, 0, 0, 0, 3, 2},
        RangeCase{"DestinationOutside", 3, 3, 0, 2, 0, 2, 4, 4, 4, 0, -1, -1, -2, -2, 0, 0},
        RangeCase{"OneColumnSource", 1, 4, 0, 0, 0, 3, 2, 4, 1, 0, 1, 0, 1, 3, -1, 0},
        RangeCase{"OneRowSource", 4, 1, 0, 3, 0, 0, 4, 2, 0, 1, 0, 1, 3, 1, 0, -1},
        // Extreme bounds: clipping must not overflow.
        RangeCase{"ExtremeBounds", 3, 2, INT_MIN, INT_MAX, INT_MAX, INT_MIN, 3, 2, 0, 0, 0, 0, 2, 1,
                  0, 0},
        RangeCase{"ExtremeDestination", 3, 2, INT_MIN, INT_MAX, INT_MIN, INT_MAX, 3, 2, INT_MAX,
                  INT_MAX, -1, -1, -2, -2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A negative destination position is clamped on each write: several source
// pixels land in turn on column 0 and the last one written stays.
TEST(CopyPixelRangeClampTest, NegativeDestinationKeepsTheLastWrite) {
    const Bitmap source = Tagged(6, 2);
    Bitmap d = Blank(4, 2);
    CopyPixelRange(source, 0, 5, 0, 1, d, -2, 0);
    // Source columns 0, 1 and 2 all land on column 0: column 2 sits at exactly 0.
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(d.GetPixel(0, y), Tag(2, y));
        EXPECT_EQ(d.GetPixel(1, y), Tag(3, y));
        EXPECT_EQ(d.GetPixel(3, y), Tag(5, y));
    }

    Bitmap far = Blank(3, 2);
    CopyPixelRange(source, INT_MIN, INT_MAX, 0, 1, far, INT_MIN, INT_MIN);
    // Every pixel lands on (0, 0): the last one written is the bottom-right.
    EXPECT_EQ(far.GetPixel(0, 0), Tag(5, 1));
    EXPECT_EQ(far.GetPixel(1, 0), kUntouched);
    EXPECT_EQ(far.GetPixel(0, 1), kUntouched);
}

TEST(CopyPixelRangeClampTest, TransparentPixelsAreSkipped) {
    const Bitmap source = Tagged(3, 2);
    const BgraPixel transparent{1, 0, 1, 0};  // Tag(1, 0) in blue, green and red

    Bitmap d = Blank(3, 2);
    CopyPixelRangeTransparent(source, 0, 2, 0, 1, d, 0, 0, transparent);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(d.GetPixel(x, y), x == 1 && y == 0 ? kUntouched : Tag(x, y));
        }
    }

    // Clamped writes: the skipped pixel leaves column 0 with what came before it.
    Bitmap shifted = Blank(3, 2);
    CopyPixelRangeTransparent(source, 0, 2, 0, 1, shifted, -1, 0, transparent);
    EXPECT_EQ(shifted.GetPixel(0, 0), Tag(0, 0));
    EXPECT_EQ(shifted.GetPixel(1, 0), Tag(2, 0));
    EXPECT_EQ(shifted.GetPixel(2, 0), kUntouched);
    EXPECT_EQ(shifted.GetPixel(0, 1), Tag(1, 1));
    EXPECT_EQ(shifted.GetPixel(1, 1), Tag(2, 1));
}

// With one bitmap on both sides, each pixel is copied in turn, so a copy that
// moves right over itself reads pixels it has just written.
TEST(CopyPixelRangeClampTest, OverlappingCopyWithinOneBitmapGoesPixelByPixel) {
    Bitmap b = Tagged(4, 2);
    CopyPixelRange(b, 0, 2, 0, 0, b, 1, 0);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(b.GetPixel(x, 0), Tag(0, 0)) << "at x " << x;
    EXPECT_EQ(b.GetPixel(0, 1), Tag(0, 1));

    Bitmap c = Tagged(4, 2);
    CopyPixelRange(c, 1, 3, 0, 1, c, 0, 0);  // moving left reads ahead of the writes
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(c.GetPixel(x, y), Tag(x + 1, y));
        EXPECT_EQ(c.GetPixel(3, y), Tag(3, y));
    }

    Bitmap d = Tagged(2, 3);
    CopyPixelRange(d, 0, 1, 0, 1, d, 0, 1);  // row 0 onto row 1, then (new) row 1 onto row 2
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(d.GetPixel(x, y), Tag(x, 0));
}

}  // namespace
}  // namespace bmpfx
