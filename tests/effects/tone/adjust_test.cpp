/*
 * Checks the tone adjustments: brightness, contrast, saturation and channel isolation.
 * Single-pixel cases pin exact rounding and clamping. A 256 x 3 canvas holding every byte value
 * compares each adjustment with the colour operation it must match: ScaleColor for brightness, and
 * LerpColor from a fixed pivot for contrast or from the luma grey for saturation. Small odd sizes
 * run a chain of adjustments over single rows and columns.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "helpers/test_support.h"

namespace bmpfx {

namespace {

using testing::MakeCanvas;
using testing::UniformCanvas;
using Adjustment = std::function<void(Canvas&)>;

// One named case: the adjustment to apply, and the single pixel before and after it.
struct PixelCase {
    const char* name;
    Adjustment adjust;
    Rgba before;
    Rgba after;
};

// Runs the adjustment on a 1 x 1 canvas, so each case checks exactly one pixel's arithmetic.
Rgba AdjustOne(const Adjustment& adjust, Rgba before) {
    Canvas canvas = UniformCanvas(1, 1, before);
    adjust(canvas);
    return canvas.At(0, 0);
}

TEST(AdjustTest, SinglePixels) {
    // Worked numbers: brightness 1.5 takes 200 to 300, clamped to 255, and brightness 0.5 takes
    // 255 to 127.5, rounded to 128. Contrast blends from the pivot 123 with alpha 255, so contrast
    // 2 gives 123 + 2 x 77 = 277, clamped to 255, and contrast 0.5 gives red 161.5 and alpha
    // 127.5, rounded to 162 and 128.
    const PixelCase cases[] = {
        {"brightness 1.5 saturates green, keeps alpha 0",
         [](Canvas& c) { c.AdjustBrightness(1.5); },
         {100, 200, 50, 0},
         {150, 255, 75, 0}},
        {"brightness 0.5 rounds halves up, alpha too",
         [](Canvas& c) { c.AdjustBrightness(0.5); },
         {255, 3, 1, 255},
         {128, 2, 1, 128}},
        {"brightness below 0 gives transparent black",
         [](Canvas& c) { c.AdjustBrightness(-2.0); },
         {10, 200, 255, 255},
         {0, 0, 0, 0}},
        {"brightness 1 is the identity",
         [](Canvas& c) { c.AdjustBrightness(1.0); },
         {1, 128, 254, 77},
         {1, 128, 254, 77}},
        {"contrast 0 is the opaque pivot",
         [](Canvas& c) { c.AdjustContrast(0.0); },
         {10, 20, 30, 40},
         {123, 123, 123, 255}},
        {"contrast 1 is the identity",
         [](Canvas& c) { c.AdjustContrast(1.0); },
         {10, 20, 30, 40},
         {10, 20, 30, 40}},
        {"contrast 2 clamps red and alpha",
         [](Canvas& c) { c.AdjustContrast(2.0); },
         {200, 100, 123, 0},
         {255, 77, 123, 0}},
        {"contrast 0.5 blends alpha from 255",
         [](Canvas& c) { c.AdjustContrast(0.5); },
         {200, 100, 123, 0},
         {162, 112, 123, 128}},
        {"saturation 0 gives the luma grey",
         [](Canvas& c) { c.AdjustSaturation(0.0); },
         {255, 0, 0, 77},
         {75, 75, 75, 77}},
        {"saturation 0 turns white into 254",
         [](Canvas& c) { c.AdjustSaturation(0.0); },
         {255, 255, 255, 9},
         {254, 254, 254, 9}},
        {"saturation 0.5",
         [](Canvas& c) { c.AdjustSaturation(0.5); },
         {255, 0, 0, 77},
         {165, 38, 38, 77}},
        {"saturation 2 clamps",
         [](Canvas& c) { c.AdjustSaturation(2.0); },
         {255, 0, 0, 77},
         {255, 0, 0, 77}},
        {"isolate red clears alpha",
         [](Canvas& c) { c.IsolateChannel(0); },
         {10, 20, 30, 40},
         {10, 0, 0, 0}},
        {"isolate green", [](Canvas& c) { c.IsolateChannel(1); }, {10, 20, 30, 40}, {0, 20, 0, 0}},
        {"isolate blue", [](Canvas& c) { c.IsolateChannel(2); }, {10, 20, 30, 40}, {0, 0, 30, 0}},
        {"isolate alpha", [](Canvas& c) { c.IsolateChannel(3); }, {10, 20, 30, 40}, {0, 0, 0, 40}},
        {"isolate 7 changes nothing",
         [](Canvas& c) { c.IsolateChannel(7); },
         {10, 20, 30, 40},
         {10, 20, 30, 40}},
        {"isolate -1 changes nothing",
         [](Canvas& c) { c.IsolateChannel(-1); },
         {10, 20, 30, 40},
         {10, 20, 30, 40}},
    };
    // In the saturation cases pure red has grey 75, which keeps the pixel's alpha: 0.5 gives 75 +
    // 0.5 x 180 = 165 and 37.5 rounded to 38, while 2 overshoots both ends and clamps back to 255
    // and 0.
    for (const PixelCase& c : cases) {
        EXPECT_EQ(AdjustOne(c.adjust, c.before), c.after) << c.name;
    }
}

// Every byte value in every channel, so that each channel meets all 256 values
// and the pixels differ from one another.
Canvas AllByteValues() {
    // Row 0 puts x in red and alpha, row 1 in green and row 2 in blue; because 37 is odd, w also
    // runs through all 256 values along each row.
    return MakeCanvas(256, 3, [](int x, int y) {
        const auto v = static_cast<std::uint8_t>(x);
        const auto w = static_cast<std::uint8_t>((x * 37 + y * 91) & 0xFF);
        const auto u = static_cast<std::uint8_t>(255 - x);
        switch (y) {
            case 0:
                return Rgba{v, w, u, v};
            case 1:
                return Rgba{u, v, w, w};
            default:
                return Rgba{w, u, v, u};
        }
    });
}

// The adjustments must give, pixel for pixel, what the colour operations give.
TEST(AdjustTest, AgreesWithColourOperationsOnEveryByte) {
    // Mid-grey 123 with opaque alpha, the same pivot as the single-pixel contrast cases.
    constexpr Rgba pivot{123, 123, 123, 255};
    // The amounts cover negative, zero, between 0 and 1, the identity, above 1, and a large factor
    // that clamps nearly everything.
    for (const double amount : {-0.7, 0.0, 0.3, 0.5, 1.0, 1.37, 2.0, 10.0}) {
        SCOPED_TRACE(amount);
        const Canvas source = AllByteValues();
        Canvas brightness = AllByteValues();
        Canvas contrast = AllByteValues();
        Canvas saturation = AllByteValues();
        brightness.AdjustBrightness(amount);
        contrast.AdjustContrast(amount);
        saturation.AdjustSaturation(amount);
        for (int y = 0; y < source.height; ++y) {
            for (int x = 0; x < source.width; ++x) {
                const Rgba p = source.At(x, y);
                // The cast truncates the luma, which is how white's grey comes out as 254 in the
                // single-pixel case.
                const auto grey = static_cast<std::uint8_t>(Luma(p));
                ASSERT_EQ(brightness.At(x, y), ScaleColor(p, amount)) << x << ", " << y;
                ASSERT_EQ(contrast.At(x, y), LerpColor(pivot, p, amount)) << x << ", " << y;
                ASSERT_EQ(saturation.At(x, y), LerpColor(Rgba{grey, grey, grey, p.a}, p, amount))
                    << x << ", " << y;
            }
        }
    }
}

TEST(AdjustTest, OddSizesKeepEveryPixelInReach) {
    const int sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {2, 3}};
    for (const auto& size : sizes) {
        Canvas canvas = MakeCanvas(size[0], size[1], [](int x, int y) {
            return Rgba{static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 25), 200,
                        100};
        });
        canvas.AdjustBrightness(0.5);
        canvas.AdjustContrast(1.5);
        canvas.AdjustSaturation(0.25);
        // Isolating blue must clear red, green and alpha on every pixel, including those of a
        // single row or column.
        canvas.IsolateChannel(2);
        for (const Rgba& p : canvas.pixels) {
            EXPECT_EQ(p.r, 0);
            EXPECT_EQ(p.g, 0);
            EXPECT_EQ(p.a, 0);
        }
    }
}

}  // namespace
}  // namespace bmpfx
