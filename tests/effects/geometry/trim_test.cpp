#include <gtest/gtest.h>

#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::MakeCanvas;
using testing::UniformCanvas;

constexpr Rgba A{10, 20, 30, 255};
constexpr Rgba W = kOpaqueWhite;

struct Point {
    int x;
    int y;
    Rgba colour;
};

// A w x h opaque white canvas holding the given content pixels.
Canvas WhiteWith(int w, int h, const std::vector<Point>& content) {
    Canvas c = UniformCanvas(w, h, W);
    for (const Point& p : content)
        c.At(p.x, p.y) = p.colour;
    return c;
}

// Expects `result` to be the w x h block of `source` from (x0, y0).
void ExpectBlock(const Canvas& result, const Canvas& source, int x0, int y0, int w, int h) {
    ASSERT_EQ(result.width, w);
    ASSERT_EQ(result.height, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(result.At(x, y), source.At(x0 + x, y0 + y))
                << "at (" << x << ", " << y << ")";
        }
    }
}

TEST(TrimTest, KeepsTheBoxAroundEverythingNotOpaqueWhite) {
    struct Case {
        const char* name;
        Canvas source;
        int x0, y0, w, h;
    };
    const Case cases[] = {
        {"OneContentPixel", WhiteWith(6, 5, {{3, 2, A}}), 3, 2, 1, 1},
        // White inside the box stays; only the margins go.
        {"ScatteredContent", WhiteWith(6, 5, {{1, 3, A}, {4, 1, A}}), 1, 1, 4, 3},
        {"ContentInAllCorners", WhiteWith(3, 3, {{0, 0, A}, {2, 2, A}}), 0, 0, 3, 3},
        // Only full alpha makes white background.
        {"NearlyOpaqueWhiteIsContent", WhiteWith(5, 4, {{2, 3, Rgba{255, 255, 255, 254}}}), 2, 3, 1,
         1},
        {"OneColumn", MakeCanvas(1, 3, [](int, int y) { return y == 0 ? W : A; }), 0, 1, 1, 2},
        {"OneRow", MakeCanvas(4, 1, [](int x, int) { return x == 2 ? A : W; }), 2, 0, 1, 1},
        {"OnePixel", UniformCanvas(1, 1, A), 0, 0, 1, 1},
        // A blank canvas is white with alpha 0: all content.
        {"BlankCanvas", *Canvas::Create(3, 2), 0, 0, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Canvas result = *c.source.Trim();
        EXPECT_EQ(result.sampleMode, Nearest);
        ExpectBlock(result, c.source, c.x0, c.y0, c.w, c.h);
    }
}

TEST(Trim, HasContentTellsWhetherATrimCanSucceed) {
    EXPECT_FALSE(UniformCanvas(4, 3, W).HasContent());
    EXPECT_TRUE(WhiteWith(4, 3, {{3, 2, Rgba{255, 255, 255, 254}}}).HasContent());
    EXPECT_TRUE(Canvas::Create(2, 2)->HasContent());
    // A turn whose samples all miss the one content pixel leaves nothing to keep.
    Canvas lone = UniformCanvas(4, 4, W);
    lone.At(1, 3) = Rgba{255, 251, 255, 255};
    lone.SetSampleMode(Bilinear);
    EXPECT_FALSE(lone.RotateUntrimmed(-356.7)->HasContent());
    EXPECT_EQ(lone.Rotate(-356.7).error(), CanvasError::kNoContent);
    lone.SetSampleMode(Nearest);
    EXPECT_TRUE(lone.RotateUntrimmed(0)->HasContent());
}

TEST(Trim, NothingButOpaqueWhiteHasNoContentToKeep) {
    for (const Canvas& white : {UniformCanvas(4, 3, W), UniformCanvas(1, 1, W)}) {
        const CanvasResult result = white.Trim();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), CanvasError::kNoContent);
    }
}

}  // namespace
}  // namespace bmpfx
