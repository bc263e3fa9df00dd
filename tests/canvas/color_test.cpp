/*
 * Tests of the colour helpers: channel scaling and interpolation, luma, saturating arithmetic,
 * setting channels from ints and doubles, quantizing to a bit count, and random colours drawn from
 * std::rand. Most tests pair inputs with expected outputs, so the numbers fix exactly how each
 * helper rounds, truncates and clamps. The random test reseeds std::srand to replay the sequence
 * and tie each draw to a channel.
 */
#include <bmpfx/canvas/color.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace bmpfx {
namespace {

// One ScaleChannel input, a channel and a factor, with its expected result.
struct ScaleCase {
    int c;
    double factor;
    int expected;
};

TEST(ScaleChannelTest, RoundsHalfUpAndClamps) {
    // Halves round up: 101 x 0.5 = 50.5 gives 51 and 10 x 0.25 = 2.5 gives 3; 200 x 1.5 = 300
    // clamps to 255 and 3 x -1 to 0; 0 x 1e300 stays 0.
    const ScaleCase cases[] = {
        {100, 0.5, 50},  {101, 0.5, 51}, {10, 0.25, 3},   {2, 0.25, 1},
        {200, 1.5, 255}, {3, -1.0, 0},   {255, 1.0, 255}, {0, 1e300, 0},
    };
    for (const ScaleCase& k : cases) {
        EXPECT_EQ(ScaleChannel(static_cast<std::uint8_t>(k.c), k.factor), k.expected)
            << k.c << " x " << k.factor;
    }
}

TEST(ScaleChannelTest, NonFiniteAndHugeFactorsStayInRange) {
    // NaN gives 0, each infinity clamps to its end of the range, and a product far past 255 still
    // clamps to 255.
    EXPECT_EQ(ScaleChannel(200, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ScaleChannel(200, std::numeric_limits<double>::infinity()), 255);
    EXPECT_EQ(ScaleChannel(200, -std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(ScaleChannel(1, 1e12), 255);
}

struct LerpCase {
    int a;
    int b;
    double t;
    int expected;
};

TEST(LerpChannelTest, ExtrapolatesAndClampsOnlyAtTheEnd) {
    // 0 to 255 at 0.5 is 127.5, rounded to 128, and 10 to 20 at 0.25 is 12.5, rounded to 13. t is
    // not clamped first: 255 to 0 at 1.5 reaches -127.5 and clamps to 0, at -0.5 it reaches 382.5
    // and clamps to 255.
    const LerpCase cases[] = {
        {0, 255, 0.5, 128},  {10, 20, 0.25, 13}, {255, 0, 1.5, 0},
        {255, 0, -0.5, 255}, {7, 9, 0.0, 7},     {7, 9, 1.0, 9},
    };
    for (const LerpCase& k : cases) {
        EXPECT_EQ(LerpChannel(static_cast<std::uint8_t>(k.a), static_cast<std::uint8_t>(k.b), k.t),
                  k.expected)
            << k.a << " to " << k.b << " at " << k.t;
    }
}

TEST(LumaTest, WeightsAndShift) {
    // White gives 254 and the three primaries 75, 149 and 28; black is 0 even at alpha 255.
    EXPECT_EQ(Luma({255, 255, 255, 0}), 254);
    EXPECT_EQ(Luma({255, 0, 0, 9}), 75);
    EXPECT_EQ(Luma({0, 255, 0, 9}), 149);
    EXPECT_EQ(Luma({0, 0, 255, 9}), 28);
    EXPECT_EQ(Luma({0, 0, 0, 255}), 0);
}

TEST(SaturatingColorTest, AllFourChannelsIncludingAlpha) {
    // Every channel, alpha too, is added or subtracted and then clamped: 200 + 100 gives 255 and
    // 10 - 20 gives 0.
    EXPECT_EQ(AddSaturate({200, 10, 0, 200}, {100, 10, 0, 100}), (Rgba{255, 20, 0, 255}));
    EXPECT_EQ(SubtractSaturate({10, 200, 5, 255}, {20, 100, 5, 255}), (Rgba{0, 100, 0, 0}));
    // The product is not divided by 255.
    EXPECT_EQ(MultiplySaturate({2, 16, 0, 255}, {3, 16, 9, 1}), (Rgba{6, 255, 0, 255}));
    // 15 x 17 = 255 exactly, 255 x 255 clamps to 255, and 1 x 254 gives 254.
    EXPECT_EQ(MultiplySaturate({15, 17, 255, 1}, {17, 15, 255, 254}), (Rgba{255, 255, 255, 254}));
}

TEST(ScaleColorTest, ScalesAlphaLikeTheOthers) {
    // Alpha 255 x 0.5 = 127.5 rounds up to 128, like 3 x 0.5 to 2.
    EXPECT_EQ(ScaleColor({100, 101, 3, 255}, 0.5), (Rgba{50, 51, 2, 128}));
}

TEST(LerpColorTest, EndsAndMiddle) {
    const Rgba p{0, 10, 255, 100};
    const Rgba q{255, 20, 0, 0};
    EXPECT_EQ(LerpColor(p, q, 0.0), p);
    EXPECT_EQ(LerpColor(p, q, 1.0), q);
    // At 0.5, 127.5 rounds up to 128 in both directions, 10 to 20 gives 15, and alpha 100 to 0
    // gives 50.
    EXPECT_EQ(LerpColor(p, q, 0.5), (Rgba{128, 15, 128, 50}));
}

TEST(SameColorTest, ComparesAlphaToo) {
    EXPECT_TRUE(SameColor({1, 2, 3, 4}, {1, 2, 3, 4}));
    EXPECT_FALSE(SameColor({1, 2, 3, 3}, {1, 2, 3, 4}));
    EXPECT_FALSE(SameColor({0, 2, 3, 4}, {1, 2, 3, 4}));
}

TEST(SetRgbTest, KeepsLowBitsAndAlpha) {
    Rgba c{1, 2, 3, 77};
    // 256 + 5 keeps its low byte 5 and -1 keeps 255, so each value is cut to eight bits, not
    // clamped; alpha 77 is untouched.
    SetRgb(c, 256 + 5, -1, 255);
    EXPECT_EQ(c, (Rgba{5, 255, 255, 77}));
}

TEST(RgbFromDoublesTest, TruncatesTowardZeroThenClamps) {
    Rgba c{9, 9, 9, 42};
    // -0.7 truncates to 0, 255.9 to 255, and 300 clamps to 255; alpha 42 stays.
    RgbFromDoubles(c, -0.7, 255.9, 300.0);
    EXPECT_EQ(c, (Rgba{0, 255, 255, 42}));
    // 12.99 truncates to 12, -1e300 clamps to 0, and NaN gives 0.
    RgbFromDoubles(c, 12.99, -1e300, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(c, (Rgba{12, 0, 0, 42}));

    // The four-channel form sets alpha the same way: 254.999 truncates to 254 and -3 clamps to 0.
    RgbaFromDoubles(c, 1.5, 2.5, 3.5, 254.999);
    EXPECT_EQ(c, (Rgba{1, 2, 3, 254}));
    RgbaFromDoubles(c, 0, 0, 0, -3.0);
    EXPECT_EQ(c.a, 0);
}

TEST(QuantizeTest, LevelsPerBitCount) {
    struct Levels {
        int bits;
        std::vector<int> levels;
    };
    const Levels table[] = {
        {1, {0, 255}},
        {2, {0, 85, 170, 255}},
        {3, {0, 36, 72, 109, 145, 182, 218, 254}},
    };
    // Input c lies in level c >> (8 - bits): at 2 bits, 200 >> 6 = 3 picks 255. At 3 bits the
    // levels end at 254, not 255.
    for (const Levels& t : table) {
        const int shift = 8 - t.bits;
        for (int c = 0; c < 256; ++c) {
            const Rgba q = Quantize({static_cast<std::uint8_t>(c), 0, 0, 7}, t.bits);
            EXPECT_EQ(q.r, t.levels[static_cast<std::size_t>(c >> shift)])
                << c << " at " << t.bits << " bits";
            // Quantize sets alpha to 255 whatever the input alpha, here 7.
            EXPECT_EQ(q.a, 255);
        }
    }
}

TEST(QuantizeTest, SinglePrecisionTopLevels) {
    // The top level is 254 at 3 and 6 bits, 255 elsewhere.
    const int top[] = {255, 255, 254, 255, 255, 254, 255, 255};
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(
            Quantize({255, 255, 255, 0}, n),
            (Rgba{static_cast<std::uint8_t>(top[n - 1]), static_cast<std::uint8_t>(top[n - 1]),
                  static_cast<std::uint8_t>(top[n - 1]), 255}))
            << n << " bits";
    }
    EXPECT_EQ(Quantize({0, 0, 40, 1}, 5).b, 41);  // level 5 of 8.225806
    // 255 at 3 bits takes the top level 254, 128 >> 5 = 4 gives 145, and 7 falls in level 0.
    EXPECT_EQ(Quantize({255, 128, 7, 9}, 3), (Rgba{254, 145, 0, 255}));
    EXPECT_EQ(Quantize({200, 128, 7, 9}, 2), (Rgba{255, 170, 0, 255}));
    // At 8 bits each value is its own level.
    EXPECT_EQ(Quantize({13, 128, 250, 9}, 8), (Rgba{13, 128, 250, 255}));
}

TEST(RandomColorTest, DrawsAlphaFirstThenBlueGreenRed) {
    // Reseeding with the same value replays the same draws, so the expected colour can be read off
    // them: the first draw becomes alpha, then blue, green and red.
    std::srand(1234);
    int draws[10];
    for (int& d : draws)
        d = std::rand() % 256;
    const auto byte = [&](int k) { return static_cast<std::uint8_t>(draws[k]); };

    std::srand(1234);
    EXPECT_EQ(RandomColor(), (Rgba{byte(3), byte(2), byte(1), byte(0)}));
    // RandomByte takes exactly one draw, the fifth.
    EXPECT_EQ(RandomByte(), draws[4]);
    EXPECT_EQ(RandomColor(), (Rgba{byte(8), byte(7), byte(6), byte(5)}));
    // Four draws per colour and one per byte, no more.
    EXPECT_EQ(std::rand() % 256, draws[9]);
}

}  // namespace
}  // namespace bmpfx
