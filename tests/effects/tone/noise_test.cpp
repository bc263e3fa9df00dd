#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::UniformCanvas;

// The library never seeds the generator: each test seeds it, replays the
// sequence to know the draws, and seeds it again before the effect runs.
std::vector<int> Draws(unsigned seed, int count) {
    std::srand(seed);
    std::vector<int> draws(static_cast<std::size_t>(count));
    for (int& d : draws)
        d = std::rand() % 256;
    std::srand(seed);
    return draws;
}

int Capped(int v) {
    return v > 255 ? 255 : v;
}

// Draw k of pixel n, in scan order: the first of the four goes to alpha, then
// blue, green and red.
struct Noise {
    const std::vector<int>& draws;
    int a(int n) const { return draws[static_cast<std::size_t>(4 * n)]; }
    int b(int n) const { return draws[static_cast<std::size_t>(4 * n + 1)]; }
    int g(int n) const { return draws[static_cast<std::size_t>(4 * n + 2)]; }
    int r(int n) const { return draws[static_cast<std::size_t>(4 * n + 3)]; }
};

TEST(AddNoiseTest, BlackBecomesTheDrawsColumnByColumn) {
    const int w = 2;
    const int h = 3;
    const std::vector<int> draws = Draws(77, 4 * w * h + 1);
    const Noise noise{draws};
    Canvas c = UniformCanvas(w, h, Rgba{0, 0, 0, 0});
    c.AddNoise(1.0);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const int n = x * h + y;  // down the first column, then the second
            EXPECT_EQ(c.At(x, y), (Rgba{static_cast<std::uint8_t>(noise.r(n)),
                                        static_cast<std::uint8_t>(noise.g(n)),
                                        static_cast<std::uint8_t>(noise.b(n)),
                                        static_cast<std::uint8_t>(noise.a(n))}))
                << x << ", " << y;
        }
    }
    // Exactly four draws per pixel.
    EXPECT_EQ(std::rand() % 256, draws.back());
}

TEST(AddNoiseTest, SaturatesAndWhiteStaysWhite) {
    const std::vector<int> draws = Draws(5, 4 * 12);
    const Noise noise{draws};
    Canvas white = UniformCanvas(4, 3, Rgba{255, 255, 255, 40});
    white.AddNoise(1.0);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 3; ++y) {
            const int n = x * 3 + y;
            EXPECT_EQ(white.At(x, y),
                      (Rgba{255, 255, 255, static_cast<std::uint8_t>(Capped(40 + noise.a(n)))}));
        }
    }
}

// With amount 0.5 a draw d adds floor(d / 2 + 0.5), that is (d + 1) / 2.
TEST(AddNoiseTest, AmountScalesEachDrawBeforeTheSum) {
    const std::vector<int> draws = Draws(2024, 4 * 6);
    const Noise noise{draws};
    const Rgba start{100, 250, 3, 7};
    Canvas c = UniformCanvas(3, 2, start);
    c.AddNoise(0.5);
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 2; ++y) {
            const int n = x * 2 + y;
            const Rgba p = c.At(x, y);
            EXPECT_EQ(p.r, Capped(start.r + (noise.r(n) + 1) / 2));
            EXPECT_EQ(p.g, Capped(start.g + (noise.g(n) + 1) / 2));
            EXPECT_EQ(p.b, Capped(start.b + (noise.b(n) + 1) / 2));
            EXPECT_EQ(p.a, Capped(start.a + (noise.a(n) + 1) / 2));
        }
    }
}

TEST(AddNoiseTest, NoAmountChangesNothingButStillDraws) {
    for (const double amount : {0.0, -1.0, -0.0, 0.001}) {
        const std::vector<int> draws = Draws(9, 4 * 15 + 1);
        Canvas c = testing::MakeCanvas(5, 3, [](int x, int y) {
            return Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 1, 2};
        });
        const std::vector<Rgba> before = c.pixels;
        c.AddNoise(amount);
        EXPECT_EQ(c.pixels, before) << amount;
        EXPECT_EQ(std::rand() % 256, draws.back()) << amount;
    }
}

}  // namespace
}  // namespace bmpfx
