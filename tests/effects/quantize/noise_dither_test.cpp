/*
 * Tests NoiseDither against a replay of std::rand after the same srand seed. Pixels are visited
 * column by column; each takes four draws, averages every colour channel with its noise as (c + 1)
 * / 2 + (n + 1) / 2 capped at 255, sets alpha to 255 and quantizes. Checking the next draw
 * afterwards shows the method consumed exactly four draws per pixel, no more and no fewer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "helpers/test_support.h"

namespace bmpfx {

namespace {

using testing::VariedCanvas;

// What the noise dither must make of `source` when the generator has just been
// seeded with `seed`: one colour per pixel, drawn column by column.
std::vector<Rgba> ExpectedNoiseDither(const Canvas& source, int bits, unsigned seed) {
    std::srand(seed);
    std::vector<Rgba> expected(source.pixels.size());
    for (int x = 0; x < source.width; ++x) {
        for (int y = 0; y < source.height; ++y) {
            Rgba noise;
            // Alpha noise is drawn first and never used, yet its draw still counts toward the four
            // per pixel.
            noise.a = static_cast<std::uint8_t>(std::rand() % 256);
            noise.b = static_cast<std::uint8_t>(std::rand() % 256);
            noise.g = static_cast<std::uint8_t>(std::rand() % 256);
            noise.r = static_cast<std::uint8_t>(std::rand() % 256);
            const Rgba p = source.At(x, y);
            const auto mix = [](int c, int n) {
                // E.g. c = 200, n = 255 gives 100 + 128 = 228; c = n = 255 gives 256, capped at
                // 255.
                return static_cast<std::uint8_t>(std::min((c + 1) / 2 + (n + 1) / 2, 255));
            };
            const Rgba mixed{mix(p.r, noise.r), mix(p.g, noise.g), mix(p.b, noise.b), 255};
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
            // The draw that follows the replay; after NoiseDither, rand yields it again only if
            // the method made the same number of draws.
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

}  // namespace
}  // namespace bmpfx
