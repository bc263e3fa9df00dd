/*
 * Tests Canvas::Resize, which sizes the result as each source side times its factor, truncated,
 * and fills result pixel (i, j) by sampling the source at (i / scaleX, j * (1 / scaleY)), always
 * leaving the result in Nearest mode. Tagged images let the parameterised cases list, per result
 * column and row, which source pixel must appear. A second test checks the same rule against
 * Sample in every mode. Factors that give no pixels fail with kBadSize, and ResizedSize reports
 * the same size Resize builds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::MakeCanvas;

// Every pixel distinct and opaque, so a result pixel names its source pixel.
Rgba Tag(int x, int y) {
    // x goes into red and y into green, so tags stay distinct only while both are below 256; the
    // largest coordinate used here is 97.
    return Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255};
}

Canvas Tagged(int w, int h) {
    return MakeCanvas(w, h, Tag);
}

struct MappingCase {
    std::string name;
    int width;
    int height;
    double scaleX;
    double scaleY;
    int newWidth;
    int newHeight;
    std::vector<int> sourceColumns;  // for each result column
    std::vector<int> sourceRows;     // for each result row
    // Test names show the case's name, not the record's bytes.
    friend void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<int> Repeat(int value, int count) {
    return std::vector<int>(static_cast<std::size_t>(count), value);
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ResizeMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ResizeMappingTest, TakesEachPixelFromItsSourcePoint) {
    const MappingCase& c = GetParam();
    // Dereferenced unchecked: every case's factors give at least one pixel.
    const Canvas result = *Tagged(c.width, c.height).Resize(c.scaleX, c.scaleY);
    ASSERT_EQ(result.width, c.newWidth);
    ASSERT_EQ(result.height, c.newHeight);
    EXPECT_EQ(result.sampleMode, Nearest);
    for (int j = 0; j < result.height; ++j) {
        for (int i = 0; i < result.width; ++i) {
            EXPECT_EQ(result.At(i, j), Tag(c.sourceColumns[static_cast<std::size_t>(i)],
                                           c.sourceRows[static_cast<std::size_t>(j)]))
                << "at (" << i << ", " << j << ")";
        }
    }
}

// SizeTruncates traced: 3 * 0.9 = 2.7 gives 2 columns, and column 1 samples x = 1 / 0.9 = 1.11,
// which lands on source column 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeMappingTest,
    ::testing::Values(
        MappingCase{"HalfOf5x5", 5, 5, 0.5, 0.5, 2, 2, {0, 2}, {0, 2}},
        MappingCase{"ThreeByOneUp", 3, 1, 2.0, 3.0, 6, 3, {0, 0, 1, 1, 2, 2}, {0, 0, 0}},
        MappingCase{"SizeTruncates", 3, 1, 0.9, 1.0, 2, 1, {0, 1}, {0}},
        MappingCase{"Identity", 3, 2, 1.0, 1.0, 3, 2, {0, 1, 2}, {0, 1}},
        // 49 / 49 is 1, but 49 * (1 / 49) is just below 1: the horizontal
        // coordinate divides, the vertical one multiplies by the reciprocal.
        MappingCase{"ReciprocalRoundsDown", 2, 2, 49.0, 49.0, 98, 98,
                    Concat(Repeat(0, 49), Repeat(1, 49)), Concat(Repeat(0, 50), Repeat(1, 48))},
        MappingCase{"OnePixelUp", 1, 1, 3.0, 2.0, 3, 2, {0, 0, 0}, {0, 0}},
        MappingCase{"OneColumnDown", 1, 4, 1.0, 0.5, 1, 2, {0}, {0, 2}},
        MappingCase{"OneRowToOnePixel", 4, 1, 0.25, 1.0, 1, 1, {0}, {0}}),
    [](const auto& info) { return info.param.name; });

// The result must be what sampling every result point in the source gives, in
// every sampling mode (Nearest takes a shortcut of its own).
TEST(ResizeTest, MatchesSamplingEveryPointInEveryMode) {
    Canvas source = MakeCanvas(7, 5, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(30 * x + 3), static_cast<std::uint8_t>(50 * y + 1),
                    static_cast<std::uint8_t>(11 * x * y), static_cast<std::uint8_t>(40 * x + 9)};
    });
    // Each axis is both shrunk and grown across the list; 0.99 x 1.01 sits close to identity,
    // where rounding in the sample point matters most.
    const double scales[][2] = {{0.5, 0.5}, {1.7, 0.3}, {0.3, 2.9}, {3.0, 3.0}, {0.99, 1.01}};
    // Mode 7 is none of the three used elsewhere; whatever Sample gives for it, Resize must give
    // the same.
    for (const int mode : {0, 1, 2, 7}) {
        source.SetSampleMode(mode);
        for (const auto& s : scales) {
            const Canvas result = *source.Resize(s[0], s[1]);
            // Truncation, e.g. 7 * 1.7 = 11.9 gives 11 columns and 5 * 0.3 = 1.5 gives 1 row.
            const int w = static_cast<int>(source.width * s[0]);
            const int h = static_cast<int>(source.height * s[1]);
            ASSERT_EQ(result.width, w);
            ASSERT_EQ(result.height, h);
            EXPECT_EQ(result.sampleMode, Nearest);
            for (int i = 0; i < w; ++i) {
                for (int j = 0; j < h; ++j) {
                    // The same mixed arithmetic as in ReciprocalRoundsDown: division horizontally,
                    // the reciprocal multiplied vertically.
                    const Rgba expected = source.Sample(i / s[0], j * (1.0 / s[1]));
                    ASSERT_EQ(result.At(i, j), expected)
                        << "mode " << mode << ", scale " << s[0] << " x " << s[1] << ", at (" << i
                        << ", " << j << ")";
                }
            }
        }
    }
}

TEST(ResizeTest, OnePixelWideAndHighSourcesInEveryMode) {
    for (const int mode : {0, 1, 2}) {
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{1, 6}, std::pair{6, 1}}) {
            Canvas source = Tagged(w, h);
            source.SetSampleMode(mode);
            // Only the sizes are checked (1 gives 2, 6 gives 15): sampling along an axis one pixel
            // long must still produce a result in each mode.
            const Canvas result = *source.Resize(2.5, 2.5);
            EXPECT_EQ(result.width, static_cast<int>(w * 2.5));
            EXPECT_EQ(result.height, static_cast<int>(h * 2.5));
        }
    }
}

TEST(ResizeTest, AFactorGivingNoPixelsFails) {
    const Canvas source = Tagged(3, 3);
    // 3 * 0.2 = 0.6 truncates to 0 rows; zero, negative and NaN factors must also fail.
    const double factors[][2] = {{0.0, 1.0}, {1.0, 0.2}, {-2.0, 1.0}, {std::nan(""), 1.0}};
    for (const auto& f : factors) {
        const CanvasResult result = source.Resize(f[0], f[1]);
        ASSERT_FALSE(result) << f[0] << ", " << f[1];
        EXPECT_EQ(result.error(), CanvasError::kBadSize);
    }
    // What the program asks before it resizes is what gets built.
    EXPECT_EQ(source.ResizedSize(1.0, 0.2), (CanvasSize{3, 0}));
    // 3 * 2.5 = 7.5 gives 7 and 3 * 1.7 = 5.1 gives 5.
    EXPECT_EQ(source.ResizedSize(2.5, 1.7), (CanvasSize{7, 5}));
    const Canvas built = *source.Resize(2.5, 1.7);
    EXPECT_EQ((CanvasSize{built.width, built.height}), (CanvasSize{7, 5}));
}

}  // namespace
}  // namespace bmpfx
