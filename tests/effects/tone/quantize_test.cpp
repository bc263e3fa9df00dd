/*
 * Checks the four quantizers, Posterize, NoiseDither, OrderedDither and FloydSteinbergDither,
 * against exact expectations on small canvases and against step-by-step references built here from
 * Quantize, QuantizeStep and the colour operations. The references fix the details the library
 * must match: the order in which the random generator is drawn, how the 4 x 4 threshold matrix is
 * laid over the image, and where error diffusion sends each share. A final group checks bit-count
 * clamping and odd sizes for all four together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "support/test_support.h"

namespace bmpfx {

namespace {

using testing::Grey;
using testing::MakeCanvas;
using testing::UniformCanvas;
using testing::VariedCanvas;

// --- Posterize -------------------------------------------------------------

TEST(PosterizeTest, ReducesEachChannelAndMakesAlphaOpaque) {
    struct Case {
        int bits;
        Rgba before;
        Rgba after;
    };
    // At 2 bits the levels are 0, 85, 170 and 255: 100 goes to 85 and 128 to 170. At 3 bits 255
    // comes out as 254 and 128 as 145, and alpha always ends at 255.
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
        // Source stays as the reference; canvas, built from the same call, is the one posterized.
        const Canvas source = VariedCanvas(17, 15);
        Canvas canvas = VariedCanvas(17, 15);
        canvas.Posterize(bits);
        for (std::size_t i = 0; i < source.pixels.size(); ++i) {
            ASSERT_EQ(canvas.pixels[i], Quantize(source.pixels[i], bits)) << bits << " bits, " << i;
        }
    }
}

// --- Noise dither ----------------------------------------------------------

// What the noise dither must make of `source` when the generator has just been
// seeded with `seed`: one colour per pixel, drawn column by column.
std::vector<Rgba> ExpectedNoiseDither(const Canvas& source, int bits, unsigned seed) {
    // Seeds here and leaves the generator just past the last draw, so the caller can read the next
    // draw for comparison.
    std::srand(seed);
    std::vector<Rgba> expected(source.pixels.size());
    for (int x = 0; x < source.width; ++x) {
        for (int y = 0; y < source.height; ++y) {
            // Draws come in the order alpha, blue, green, red for each pixel, with x in the outer
            // loop.
            Rgba noise;
            noise.a = static_cast<std::uint8_t>(std::rand() % 256);
            noise.b = static_cast<std::uint8_t>(std::rand() % 256);
            noise.g = static_cast<std::uint8_t>(std::rand() % 256);
            noise.r = static_cast<std::uint8_t>(std::rand() % 256);
            const Rgba p = source.At(x, y);
            // Halves the pixel and the noise, each rounded up, and caps the sum: 255 and 255 give
            // 128 + 128 = 256, capped to 255.
            const auto mix = [](int c, int n) {
                return static_cast<std::uint8_t>(std::min((c + 1) / 2 + (n + 1) / 2, 255));
            };
            const Rgba mixed{mix(p.r, noise.r), mix(p.g, noise.g), mix(p.b, noise.b), 255};
            // Pixels are stored row by row, although the scan goes down the columns.
            expected[static_cast<std::size_t>(y * source.width + x)] = Quantize(mixed, bits);
        }
    }
    return expected;
}

TEST(NoiseDitherTest, ReplaysTheGeneratorColumnByColumn) {
    const int sizes[][2] = {{5, 3}, {1, 1}, {1, 6}, {6, 1}};
    for (const auto& size : sizes) {
        for (const int bits : {8, 3, 1}) {
            SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]) + ", " +
                         std::to_string(bits) + " bits");
            const Canvas source = VariedCanvas(size[0], size[1], 99);
            const std::vector<Rgba> expected = ExpectedNoiseDither(source, bits, 2024);
            // The draw that follows the reference run; the effect, seeded the same way, must leave
            // the generator at the same point.
            const int nextDraw = std::rand();

            Canvas canvas = VariedCanvas(size[0], size[1], 99);
            std::srand(2024);
            canvas.NoiseDither(bits);
            EXPECT_EQ(canvas.pixels, expected);
            // Exactly four draws per pixel.
            EXPECT_EQ(std::rand(), nextDraw);
        }
    }
}

// --- Ordered dither --------------------------------------------------------

std::vector<int> RedValues(const Canvas& canvas) {
    std::vector<int> values;
    for (const Rgba& p : canvas.pixels)
        values.push_back(p.r);
    return values;
}

TEST(OrderedDitherTest, OneBitGreyPatternFixesTheMatrixOrientation) {
    // Thresholds are 8 x the matrix entry: only the entries 13, 14 and 15, at
    // (0, 0), (0, 2) and (2, 2), exceed the error of 100. (2, 0) holds 12.
    Canvas canvas = UniformCanvas(8, 8, Grey(100, 37));
    canvas.OrderedDither(1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int cx = x % 4;
            const int cy = y % 4;
            // At (x, y) = (0, 0), (0, 2) and (2, 2) the entries 15, 13 and 14 give thresholds 120,
            // 104 and 112, none below 100, so these pixels stay at 0.
            const bool dark = (cx == 0 && cy == 0) || (cx == 0 && cy == 2) || (cx == 2 && cy == 2);
            const Rgba expected = Grey(dark ? 0 : 255, 37);
            EXPECT_EQ(canvas.At(x, y), expected) << x << ", " << y;
        }
    }
}

// A 4 x 4 threshold table stored row by row, indexed below with x selecting the row and y the
// column.
const std::array<int, 16> kMatrix = {15, 7, 13, 5, 3, 11, 1, 9, 12, 4, 14, 6, 0, 8, 2, 10};

int MatrixEntry(int x, int y) {
    // For example, (x, y) = (2, 0) reads index 8, which holds 12.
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
    // Thresholds are (m << (8 - bits)) / 16. At 8 bits that is 0 for every m, and since the error
    // is also 0 nothing is raised, hence raisedUpTo -1. At 1 bit it is 8m, and 100 > 8m holds up
    // to m = 12.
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
                // Each case is a uniform grey, so the matrix entry alone decides whether a pixel
                // takes the raised value.
                const int expected = MatrixEntry(x, y) <= c.raisedUpTo ? c.raised : c.level;
                EXPECT_EQ(canvas.At(x, y), Grey(expected, 200))
                    << c.name << " at " << x << ", " << y;
            }
        }
    }
}

// The dither step by step, pixel by pixel, for comparison on varied images.
Canvas LiteralOrderedDither(const Canvas& source, int bits) {
    // Copies the source pixel by pixel, then dithers the copy in place.
    Canvas out =
        MakeCanvas(source.width, source.height, [&](int x, int y) { return source.At(x, y); });
    const float step = QuantizeStep(bits);
    for (int x = 0; x < out.width; ++x) {
        for (int y = 0; y < out.height; ++y) {
            Rgba& p = out.At(x, y);
            const Rgba q = Quantize(p, bits);
            // At 3 bits, entry 5 gives (5 << 5) / 16 = 10, so an error of 11 raises the channel.
            const int threshold = (MatrixEntry(x, y) << (8 - bits)) / 16;
            const auto channel = [&](int c, int qc) {
                // Only the amount by which a channel lies above its level counts; a level above
                // the input gives error 0.
                const int error = std::max(c - qc, 0);
                if (error <= threshold) return static_cast<std::uint8_t>(qc);
                // The raise adds one float step to the level, truncates and caps at 255, as in the
                // 3-bit white case where 254 becomes 255.
                return static_cast<std::uint8_t>(
                    std::min(static_cast<int>(static_cast<float>(qc) + step), 255));
            };
            // Alpha is kept, unlike Posterize, which makes it opaque.
            p = Rgba{channel(p.r, q.r), channel(p.g, q.g), channel(p.b, q.b), p.a};
        }
    }
    return out;
}

TEST(OrderedDitherTest, AgreesWithTheStepByStepDitherAtEveryDepth) {
    for (int bits = 1; bits <= 8; ++bits) {
        // Each depth rebuilds the canvas, so every pass dithers the same unchanged picture.
        Canvas canvas = VariedCanvas(11, 9, 5);
        const Canvas expected = LiteralOrderedDither(canvas, bits);
        canvas.OrderedDither(bits);
        EXPECT_EQ(canvas.pixels, expected.pixels) << bits << " bits";
    }
}

// --- Floyd-Steinberg -------------------------------------------------------

TEST(FloydSteinbergTest, TwoByTwoGrey) {
    // (0, 0) becomes 0 and passes 44 right, 31 down and 6 down-right: 144 and
    // 131 round up to 255 (no error carried), 106 rounds down to 0.
    Canvas canvas = UniformCanvas(2, 2, Grey(100, 0));
    canvas.FloydSteinbergDither(1);
    // Every pixel ends with alpha 255, including those that only received error.
    EXPECT_EQ(canvas.At(0, 0), Grey(0, 255));
    EXPECT_EQ(canvas.At(1, 0), Grey(255, 255));
    EXPECT_EQ(canvas.At(0, 1), Grey(255, 255));
    EXPECT_EQ(canvas.At(1, 1), Grey(0, 255));
}

TEST(FloydSteinbergTest, OnePixelWidePassesErrorStraightDownOnly) {
    // 100 -> 0 passes 31 down: 60 + 31 = 91 -> 0 passes 28 down: 128 -> 255.
    // A share sent right or down-left would land on another row and change that.
    Canvas canvas = MakeCanvas(1, 3, [](int, int y) { return Grey(y == 1 ? 60 : 100, 5); });
    canvas.FloydSteinbergDither(1);
    EXPECT_EQ(RedValues(canvas), (std::vector<int>{0, 0, 255}));
    for (const Rgba& p : canvas.pixels)
        EXPECT_EQ(p.a, 255);
}

TEST(FloydSteinbergTest, EightBitsChangesOnlyAlpha) {
    const Canvas source = VariedCanvas(6, 4);
    Canvas canvas = VariedCanvas(6, 4);
    // At 8 bits each value is its own level, so no error spreads and only alpha changes.
    canvas.FloydSteinbergDither(8);
    for (std::size_t i = 0; i < source.pixels.size(); ++i) {
        Rgba expected = source.pixels[i];
        expected.a = 255;
        EXPECT_EQ(canvas.pixels[i], expected);
    }
}

// Error diffusion step by step through the colour operations.
Canvas LiteralFloydSteinberg(const Canvas& source, int bits) {
    Canvas out =
        MakeCanvas(source.width, source.height, [&](int x, int y) { return source.At(x, y); });
    struct Share {
        int dx;
        int dy;
        double weight;
    };
    // Weights of 7, 3, 5 and 1 sixteenths go to the right, down-left, down and down-right.
    const Share shares[] = {
        {1, 0, 7.0 / 16}, {-1, 1, 3.0 / 16}, {0, 1, 5.0 / 16}, {1, 1, 1.0 / 16}};
    // Rows run top to bottom and left to right within a row, so every share lands on a pixel not
    // yet quantized.
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const Rgba p = out.At(x, y);
            const Rgba q = Quantize(p, bits);
            // Saturating subtraction keeps only the amount above the level; a level above the
            // value carries no error.
            const Rgba error = SubtractSaturate(p, q);
            out.At(x, y) = q;
            for (const Share& s : shares) {
                // Shares that fall off the canvas are dropped, not passed to other neighbours.
                if (!out.Contains(x + s.dx, y + s.dy)) continue;
                Rgba& n = out.At(x + s.dx, y + s.dy);
                // Each share is scaled from the pixel's whole error and added with saturation; an
                // error of 100 gives 44, 19, 31 and 6.
                n = AddSaturate(n, ScaleColor(error, s.weight));
            }
        }
    }
    return out;
}

TEST(FloydSteinbergTest, AgreesWithTheStepByStepDiffusion) {
    // The sizes include a single column, a single row and a two-wide canvas, where the down-left
    // and down-right shares often fall off the edge.
    const int sizes[][2] = {{13, 7}, {1, 5}, {5, 1}, {2, 9}};
    for (const auto& size : sizes) {
        for (const int bits : {1, 2, 3, 5, 6}) {
            Canvas canvas = VariedCanvas(size[0], size[1], 17);
            const Canvas expected = LiteralFloydSteinberg(canvas, bits);
            canvas.FloydSteinbergDither(bits);
            EXPECT_EQ(canvas.pixels, expected.pixels)
                << size[0] << " x " << size[1] << ", " << bits << " bits";
        }
    }
}

// --- All four --------------------------------------------------------------

using Quantizer = std::function<void(Canvas&, int)>;

struct NamedQuantizer {
    const char* name;
    Quantizer run;
};

const NamedQuantizer kQuantizers[] = {
    {"posterize", [](Canvas& c, int n) { c.Posterize(n); }},
    {"noise dither",
     [](Canvas& c, int n) {
         // Reseeding on each call makes repeated runs draw the same noise.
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
    // Zero and negatives act as 1 bit, anything above 8 as 8.
    const Case cases[] = {{0, 1}, {-3, 1}, {-1000, 1}, {9, 8}, {31, 8}, {1000, 8}};
    for (const NamedQuantizer& q : kQuantizers) {
        for (const Case& c : cases) {
            // Both canvases start out identical, so only the bit count can make them differ.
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
                    // At 2 bits the levels 0, 85, 170 and 255 are exactly the multiples of 85
                    // within a byte.
                    EXPECT_EQ(c % 85, 0) << q.name << " " << size[0] << " x " << size[1];
                }
            }
        }
    }
}

}  // namespace
}  // namespace bmpfx
