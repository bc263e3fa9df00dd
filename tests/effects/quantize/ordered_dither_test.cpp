/*
 * Tests OrderedDither, which quantizes each colour channel and raises it one step, capped at 255,
 * where the channel's distance above its level exceeds a threshold taken from a 4 x 4 matrix;
 * alpha is kept. A uniform grey fixes the matrix orientation, per-depth cases pin the threshold
 * scale, and a literal per-pixel version must match the method at every depth from 1 to 8 bits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "helpers/test_support.h"

namespace bmpfx {

namespace {

using testing::Grey;
using testing::MakeCanvas;
using testing::UniformCanvas;
using testing::VariedCanvas;

TEST(OrderedDitherTest, OneBitGreyPatternFixesTheMatrixOrientation) {
    // Thresholds are 8 x the matrix entry: only the entries 13, 14 and 15, at
    // (0, 0), (0, 2) and (2, 2), exceed the error of 100. (2, 0) holds 12.
    Canvas canvas = UniformCanvas(8, 8, Grey(100, 37));
    canvas.OrderedDither(1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int cx = x % 4;
            const int cy = y % 4;
            const bool dark = (cx == 0 && cy == 0) || (cx == 0 && cy == 2) || (cx == 2 && cy == 2);
            const Rgba expected = Grey(dark ? 0 : 255, 37);
            EXPECT_EQ(canvas.At(x, y), expected) << x << ", " << y;
        }
    }
}

// Entries 15, 13, 14 and 12 sit at index 0, 2, 10 and 8, which MatrixEntry maps to (0, 0), (0, 2),
// (2, 2) and (2, 0).
const std::array<int, 16> kMatrix = {15, 7, 13, 5, 3, 11, 1, 9, 12, 4, 14, 6, 0, 8, 2, 10};

int MatrixEntry(int x, int y) {
    // x chooses the group of four and y the entry within it.
    return kMatrix[static_cast<std::size_t>((x % 4) * 4 + y % 4)];
}

TEST(OrderedDitherTest, RaisesOnlyWhereTheErrorExceedsTheThreshold) {
    struct Case {
        const char* name;
        int bits;
        int value;
        int level;       // the quantized value
        int raised;      // the value one level up, capped at 255
        int raisedUpTo;  // raised exactly where the matrix entry is at most this
    };
    const Case cases[] = {
        {"8 bits: no error, threshold 0 at best", 8, 77, 77, 78, -1},
        {"a level above the input counts as no error", 2, 200, 255, 255, -1},
        {"3-bit white: error 1 beats only threshold 0; the raise is capped", 3, 255, 254, 255, 0},
        {"3 bits: error 11 beats thresholds 2m up to m = 5", 3, 120, 109, 145, 5},
        {"4 bits: error 6 beats thresholds m up to m = 5", 4, 40, 34, 51, 5},
        {"1 bit: error 100 beats thresholds 8m up to m = 12", 1, 100, 0, 255, 12},
    };
    for (const Case& c : cases) {
        Canvas canvas = UniformCanvas(8, 4, Grey(c.value, 200));
        canvas.OrderedDither(c.bits);
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                // On a uniform grey every pixel has the same error, so whether it is raised
                // depends only on its matrix entry.
                const int expected = MatrixEntry(x, y) <= c.raisedUpTo ? c.raised : c.level;
                EXPECT_EQ(canvas.At(x, y), Grey(expected, 200))
                    << c.name << " at " << x << ", " << y;
            }
        }
    }
}

// The dither step by step, pixel by pixel, for comparison on varied images.
Canvas LiteralOrderedDither(const Canvas& source, int bits) {
    Canvas out =
        MakeCanvas(source.width, source.height, [&](int x, int y) { return source.At(x, y); });
    const float step = QuantizeStep(bits);
    for (int x = 0; x < out.width; ++x) {
        for (int y = 0; y < out.height; ++y) {
            Rgba& p = out.At(x, y);
            const Rgba q = Quantize(p, bits);
            // Scaled to the depth: at 1 bit entry m gives (m << 7) / 16 = 8m, at 2 bits entry 15
            // gives 960 / 16 = 60.
            const int threshold = (MatrixEntry(x, y) << (8 - bits)) / 16;
            const auto channel = [&](int c, int qc) {
                // A level above the input counts as error 0, so it is never raised.
                const int error = std::max(c - qc, 0);
                if (error <= threshold) return static_cast<std::uint8_t>(qc);
                // The float step is added, truncated and capped, so a level near the top stops at
                // 255.
                return static_cast<std::uint8_t>(
                    std::min(static_cast<int>(static_cast<float>(qc) + step), 255));
            };
            // Alpha passes through unchanged.
            p = Rgba{channel(p.r, q.r), channel(p.g, q.g), channel(p.b, q.b), p.a};
        }
    }
    return out;
}

TEST(OrderedDitherTest, AgreesWithTheStepByStepDitherAtEveryDepth) {
    for (int bits = 1; bits <= 8; ++bits) {
        Canvas canvas = VariedCanvas(11, 9, 5);
        const Canvas expected = LiteralOrderedDither(canvas, bits);
        canvas.OrderedDither(bits);
        EXPECT_EQ(canvas.pixels, expected.pixels) << bits << " bits";
    }
}

}  // namespace
}  // namespace bmpfx
