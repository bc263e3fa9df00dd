// What the four quantizers share: the clamped bit count and every size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "helpers/test_support.h"

namespace bmpfx {

namespace {

using testing::VariedCanvas;

using Quantizer = std::function<void(Canvas&, int)>;

// Pairs each quantizer with a name that failure messages print.
struct NamedQuantizer {
    const char* name;
    Quantizer run;
};

// The noise dither reseeds the generator with 3 on every call, so two runs at any bit count
// consume the same draws and can be compared.
const NamedQuantizer kQuantizers[] = {
    {"posterize", [](Canvas& c, int n) { c.Posterize(n); }},
    {"noise dither",
     [](Canvas& c, int n) {
         std::srand(3);
         c.NoiseDither(n);
     }},
    {"ordered dither", [](Canvas& c, int n) { c.OrderedDither(n); }},
    {"Floyd-Steinberg", [](Canvas& c, int n) { c.FloydSteinbergDither(n); }},
};

TEST(QuantizersTest, BitCountsOutsideOneToEightAreClamped) {
    struct Case {
        int bits;
        int clampedTo;
    };
    // Zero and every negative count must act as 1 bit; any count above 8 must act as 8.
    const Case cases[] = {{0, 1}, {-3, 1}, {-1000, 1}, {9, 8}, {31, 8}, {1000, 8}};
    for (const NamedQuantizer& q : kQuantizers) {
        for (const Case& c : cases) {
            // Both canvases come from the same call, so any difference between them comes from the
            // bit count alone.
            Canvas canvas = VariedCanvas(9, 6);
            Canvas expected = VariedCanvas(9, 6);
            q.run(canvas, c.bits);
            q.run(expected, c.clampedTo);
            EXPECT_EQ(canvas.pixels, expected.pixels) << q.name << " with " << c.bits << " bits";
        }
    }
}

TEST(QuantizersTest, OddSizes) {
    const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 5}};
    for (const NamedQuantizer& q : kQuantizers) {
        for (const auto& size : sizes) {
            Canvas canvas = VariedCanvas(size[0], size[1]);
            q.run(canvas, 2);
            // Every pixel now holds a 2-bit level (the ordered dither may raise
            // a level, which at 2 bits is again a level).
            for (const Rgba& p : canvas.pixels) {
                for (const int c : {p.r, p.g, p.b}) {
                    // At 2 bits the levels are 0, 85, 170 and 255, so a channel is on a level
                    // exactly when it divides by 85.
                    EXPECT_EQ(c % 85, 0) << q.name << " " << size[0] << " x " << size[1];
                }
            }
        }
    }
}

}  // namespace
}  // namespace bmpfx
