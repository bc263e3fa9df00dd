/*
 * Pins Canvas::DetectEdges. Each inner pixel becomes 8 times itself minus its eight neighbours,
 * per colour channel, keeping the low eight bits with alpha 0. Every pixel on the outer frame
 * becomes clear black. LiteralEdges computes the same result from an untouched copy, so the last
 * test shows that every inner value is taken from the unfiltered canvas.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "helpers/test_support.h"

namespace bmpfx {

namespace {

using testing::MakeCanvas;
using testing::UniformCanvas;
using testing::VariedCanvas;

// Clear black: the colour of every frame pixel and of any inner pixel whose sums are all zero.
constexpr Rgba kClear{0, 0, 0, 0};

bool OnFrame(const Canvas& c, int x, int y) {
    return x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1;
}

// A flat canvas sums to 8p - 8p = 0 at each inner pixel, and a canvas two pixels thin or less has
// no inner pixels at all, so both come out wholly clear.
TEST(DetectEdgesTest, FlatAndThinCanvasesBecomeClearBlack) {
    const int sizes[][2] = {{6, 5}, {1, 1}, {2, 2}, {1, 7}, {7, 1}, {2, 6}, {6, 2}};
    for (const auto& size : sizes) {
        Canvas flat = UniformCanvas(size[0], size[1], Rgba{90, 180, 7, 200});
        flat.DetectEdges();
        for (const Rgba& p : flat.pixels)
            EXPECT_EQ(p, kClear) << size[0] << " x " << size[1];
        // Canvases of at least 3 x 3 have inner pixels whose varied values need not cancel, so
        // only the thin ones also get the varied check.
        if (size[0] > 2 && size[1] > 2) continue;
        Canvas thin = VariedCanvas(size[0], size[1]);
        thin.DetectEdges();
        for (const Rgba& p : thin.pixels)
            EXPECT_EQ(p, kClear) << size[0] << " x " << size[1];
    }
}

TEST(DetectEdgesTest, SinglePointWrapsAroundInsteadOfClamping) {
    struct Case {
        const char* name;
        Rgba background;
        Rgba point;
        Rgba centre;      // 8 x the point minus 8 x the background, low eight bits
        Rgba neighbours;  // the background minus the point, low eight bits
    };
    // Worked through for the first case: green 100 gives a centre of 800, whose low bits are 32,
    // and neighbours of 0 - 100 = -100, whose low bits are 156. Red 255 gives a centre of 2040,
    // whose low bits are 248.
    const Case cases[] = {
        {"bright point on black",
         {0, 0, 0, 255},
         {255, 100, 1, 255},
         {248, 32, 8, 0},
         {1, 156, 255, 0}},
        {"black point on white",
         {255, 255, 255, 255},
         {0, 0, 0, 255},
         {8, 8, 8, 0},
         {255, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        Canvas canvas = MakeCanvas(
            5, 5, [&](int x, int y) { return x == 2 && y == 2 ? c.point : c.background; });
        canvas.DetectEdges();
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                const Rgba expected = OnFrame(canvas, x, y) ? kClear
                                      : (x == 2 && y == 2)  ? c.centre
                                                            : c.neighbours;
                EXPECT_EQ(canvas.At(x, y), expected) << c.name << " at " << x << ", " << y;
            }
        }
    }
}

// The filter as described: a whole working copy, every inner value from it.
std::vector<Rgba> LiteralEdges(const Canvas& source) {
    // Starting from clear leaves the frame clear, because the loops below visit only 1 to size - 2
    // on each axis.
    std::vector<Rgba> out(source.pixels.size(), kClear);
    for (int y = 1; y + 1 < source.height; ++y) {
        for (int x = 1; x + 1 < source.width; ++x) {
            int v[3] = {0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const Rgba p = source.At(x + dx, y + dy);
                    const int weight = (dx == 0 && dy == 0) ? 8 : -1;
                    v[0] += weight * p.r;
                    v[1] += weight * p.g;
                    v[2] += weight * p.b;
                }
            }
            // Masking with 0xFF keeps the low eight bits, even of negative sums.
            out[static_cast<std::size_t>(y * source.width + x)] =
                Rgba{static_cast<std::uint8_t>(v[0] & 0xFF), static_cast<std::uint8_t>(v[1] & 0xFF),
                     static_cast<std::uint8_t>(v[2] & 0xFF), 0};
        }
    }
    return out;
}

TEST(DetectEdgesTest, ReadsOnlyUnfilteredValues) {
    const int sizes[][2] = {{3, 3}, {3, 8}, {8, 3}, {9, 7}};
    for (const auto& size : sizes) {
        Canvas canvas = VariedCanvas(size[0], size[1], 11);
        // Computed before DetectEdges runs, while the canvas still holds its unfiltered values.
        const std::vector<Rgba> expected = LiteralEdges(canvas);
        canvas.DetectEdges();
        EXPECT_EQ(canvas.pixels, expected) << size[0] << " x " << size[1];
    }
}

}  // namespace
}  // namespace bmpfx
