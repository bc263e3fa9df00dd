#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::MakeCanvas;
using testing::UniformCanvas;

constexpr Rgba A{10, 20, 30, 255};
constexpr Rgba B{40, 50, 60, 255};
constexpr Rgba E{70, 80, 90, 255};
constexpr Rgba F{1, 2, 3, 255};
constexpr Rgba W = kOpaqueWhite;

// Rows from the top.
Canvas FromRows(const std::vector<std::vector<Rgba>>& rows) {
    return MakeCanvas(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                      [&](int x, int y) {
                          return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                      });
}

void ExpectCanvas(const Canvas& actual, const std::vector<std::vector<Rgba>>& rows) {
    ASSERT_EQ(actual.height, static_cast<int>(rows.size()));
    ASSERT_EQ(actual.width, static_cast<int>(rows[0].size()));
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            EXPECT_EQ(actual.At(x, y),
                      rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                << "at (" << x << ", " << y << ")";
        }
    }
}

struct TurnCase {
    std::string name;
    std::vector<std::vector<Rgba>> source;
    double degrees;
    std::vector<std::vector<Rgba>> expected;
    // Test names show the case's name, not the record's bytes.
    friend void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
};

class RotateTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(RotateTurnTest, TurnsAboutTheTopLeftPixelAndTrims) {
    const TurnCase& c = GetParam();
    const Canvas result = *FromRows(c.source).Rotate(c.degrees);
    EXPECT_EQ(result.sampleMode, Nearest);
    ExpectCanvas(result, c.expected);
}

// 90 degrees falls just short of a quarter turn, so with truncating samples
// some source pixels appear twice and some not at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotateTurnTest,
    ::testing::Values(
        TurnCase{"RowBy90", {{A, B}}, 90.0, {{W, B}, {A, A}}},
        TurnCase{"RowBy180", {{A, B}}, 180.0, {{B, A}, {W, A}}},
        TurnCase{"RowByMinus90", {{A, B}}, -90.0, {{A}, {A}, {B}}},
        TurnCase{"SquareBy90", {{A, B}, {E, F}}, 90.0, {{W, B, F}, {A, A, E}}},
        TurnCase{"SquareBy180", {{A, B}, {E, F}}, 180.0, {{F, E}, {B, A}, {W, A}}},
        TurnCase{"NoTurn", {{A, B}, {E, F}}, 0.0, {{A, B}, {E, F}}},
        TurnCase{"NoTurnCutsWhiteMargins", {{W, W, W}, {W, A, B}, {W, W, W}}, 0.0, {{A, B}}}),
    [](const auto& info) { return info.param.name; });

// The turn as its definition reads: every pixel of the whole square of side
// 2R + 1 sampled, column by column, then the box around everything not opaque
// white. Rotate must give the same bytes however it gets there.
Canvas ReferenceRotate(const Canvas& source, double degrees) {
    const double theta = degrees * 0.01745328888888889;
    const int r =
        static_cast<int>(std::sqrt(std::pow(source.height, 2.0) + std::pow(source.width, 2.0)));
    const int side = 2 * r + 1;
    std::vector<Rgba> square(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    int left = side, right = 0, top = side, bottom = 0;
    for (int i = -r; i <= r; ++i) {
        for (int t = -r; t <= r; ++t) {
            const double xs =
                static_cast<double>(i) * std::cos(theta) - static_cast<double>(t) * std::sin(theta);
            const double ys =
                static_cast<double>(t) * std::cos(theta) + static_cast<double>(i) * std::sin(theta);
            const Rgba p = source.Sample(xs, ys);
            const int x = r + i;
            const int y = r + t;
            square[static_cast<std::size_t>(y * side + x)] = p;
            if (p != kOpaqueWhite) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    return MakeCanvas(right - left, bottom - top, [&](int x, int y) {
        return square[static_cast<std::size_t>((top + y) * side + left + x)];
    });
}

TEST(RotateTest, MatchesTheWholeSquareInEveryMode) {
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 5}, {5, 1}, {7, 4}, {23, 17}};
    const double angles[] = {0.0,   1e-3,  30.0,  45.0,   90.0, -90.0,
                             135.0, 180.0, 270.0, -333.3, 359.0};
    // The second source has opaque white in its first column, its last row
    // and scattered inside, where the trim must find the content's ends.
    for (const auto& [w, h] : sizes) {
        for (const bool whiteInside : {false, true}) {
            Canvas source = MakeCanvas(w, h, [&](int x, int y) {
                if (whiteInside && (x == 0 || y == h - 1 || (x * 7 + y * 3) % 5 == 0)) {
                    return kOpaqueWhite;
                }
                return Rgba{
                    static_cast<std::uint8_t>(9 * x + 1), static_cast<std::uint8_t>(13 * y + 2),
                    static_cast<std::uint8_t>(5 * x + 7 * y), static_cast<std::uint8_t>(250 - x)};
            });
            if (!source.HasContent()) continue;
            for (const int mode : {0, 1, 2, 7}) {
                source.SetSampleMode(mode);
                for (const double degrees : angles) {
                    const Canvas expected = ReferenceRotate(source, degrees);
                    const Canvas actual = *source.Rotate(degrees);
                    ASSERT_EQ(actual.width, expected.width)
                        << w << " x " << h << ", mode " << mode << ", " << degrees << " degrees";
                    ASSERT_EQ(actual.height, expected.height)
                        << w << " x " << h << ", mode " << mode << ", " << degrees << " degrees";
                    ASSERT_TRUE(actual.pixels == expected.pixels)
                        << w << " x " << h << ", mode " << mode << ", " << degrees << " degrees";
                }
            }
        }
    }
}

// An unknown sampling mode gives opaque black everywhere, so nothing is
// trimmed and the whole square shows: its side is 2 trunc(sqrt(w^2 + h^2)) + 1.
TEST(RotateTest, SquareSideFollowsTheDiagonal) {
    for (const auto& [w, h, side] :
         {std::tuple{2, 1, 5}, std::tuple{2, 2, 5}, std::tuple{3, 4, 11}}) {
        Canvas source = UniformCanvas(w, h, A);
        source.SetSampleMode(7);
        const Canvas result = *source.Rotate(10.0);
        EXPECT_EQ(result.width, side);
        EXPECT_EQ(result.height, side);
    }
}

TEST(RotateTest, NothingButOpaqueWhiteHasNoContent) {
    const Canvas white = UniformCanvas(4, 3, kOpaqueWhite);
    const Canvas content = UniformCanvas(4, 3, A);
    for (const CanvasResult& result :
         {white.Rotate(30.0), content.Rotate(std::nan("")), content.Rotate(HUGE_VAL)}) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), CanvasError::kNoContent);
    }
    // The square a turn is drawn into: side 2R + 1, R the diagonal rounded down.
    EXPECT_EQ(content.RotatedBound(), (CanvasSize{11, 11}));
}

}  // namespace
}  // namespace bmpfx
