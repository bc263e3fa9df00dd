/*
 * Checks Posterize on fixed single-colour canvases at several depths, and checks that on a varied
 * canvas it gives, pixel by pixel, what Quantize gives at the same bit count. The fixed cases pin
 * the edges of the rounding: at 3 bits 255 comes out as 254 and 128 as 145, and alpha always ends
 * at 255.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "helpers/test_support.h"

namespace bmpfx {

namespace {

using testing::UniformCanvas;
using testing::VariedCanvas;

TEST(PosterizeTest, ReducesEachChannelAndMakesAlphaOpaque) {
    struct Case {
        int bits;
        Rgba before;
        Rgba after;
    };
    const Case cases[] = {
        {1, {200, 100, 127, 7}, {255, 0, 0, 255}}, {2, {100, 128, 200, 0}, {85, 170, 255, 255}},
        {3, {255, 128, 7, 9}, {254, 145, 0, 255}}, {6, {255, 0, 4, 1}, {254, 0, 4, 255}},
        {8, {1, 2, 3, 4}, {1, 2, 3, 255}},
    };
    for (const Case& c : cases) {
        Canvas canvas = UniformCanvas(2, 2, c.before);
        canvas.Posterize(c.bits);
        for (const Rgba& p : canvas.pixels)
            EXPECT_EQ(p, c.after) << c.bits << " bits";
    }
}

TEST(PosterizeTest, AgreesWithQuantizeOnEveryPixel) {
    for (int bits = 1; bits <= 8; ++bits) {
        // Both canvases come from the same call: source stays as the reference while canvas is
        // posterized.
        const Canvas source = VariedCanvas(17, 15);
        Canvas canvas = VariedCanvas(17, 15);
        canvas.Posterize(bits);
        for (std::size_t i = 0; i < source.pixels.size(); ++i) {
            ASSERT_EQ(canvas.pixels[i], Quantize(source.pixels[i], bits)) << bits << " bits, " << i;
        }
    }
}

}  // namespace
}  // namespace bmpfx
