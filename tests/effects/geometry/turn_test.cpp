// Canvas::Turn: exact clockwise quarter turns, every pixel moved whole.
#include <gtest/gtest.h>

#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::MakeCanvas;
using testing::VariedCanvas;

constexpr Rgba A{1, 2, 3, 4}, B{5, 6, 7, 8}, C{9, 10, 11, 12};
constexpr Rgba D{13, 14, 15, 16}, E{17, 18, 19, 20}, F{21, 22, 23, 24};

// [A B C / D E F], rows from the top.
Canvas Letters() {
    const Rgba rows[2][3] = {{A, B, C}, {D, E, F}};
    return MakeCanvas(3, 2, [&](int x, int y) { return rows[y][x]; });
}

void ExpectPixels(const Canvas& result, int w, int h, const std::vector<Rgba>& pixels) {
    ASSERT_EQ(result.width, w);
    ASSERT_EQ(result.height, h);
    EXPECT_EQ(result.pixels, pixels);
}

TEST(TurnTest, TurnsALetteredImageClockwise) {
    const Canvas source = Letters();
    ExpectPixels(*source.Turn(90), 2, 3, {D, A, E, B, F, C});
    ExpectPixels(*source.Turn(QuarterTurn::k180), 3, 2, {F, E, D, C, B, A});
    ExpectPixels(*source.Turn(270), 2, 3, {C, F, B, E, A, D});
}

// Where result pixel (x, y) of a turn comes from in a w x h source.
struct SourcePoint {
    int x;
    int y;
};
SourcePoint TurnedFrom(int degrees, int x, int y, int w, int h) {
    if (degrees == 90) return {y, h - 1 - x};
    if (degrees == 180) return {w - 1 - x, h - 1 - y};
    return {w - 1 - y, x};
}

TEST(TurnTest, MovesEveryPixelWholeAtEverySize) {
    // Odd sizes, single rows and columns, and one large enough to be split
    // over the threads in tiles with a ragged edge.
    const std::vector<std::pair<int, int>> sizes{{1, 1}, {1, 5}, {5, 1}, {3, 2}, {331, 217}};
    for (const auto& [w, h] : sizes) {
        Canvas source = VariedCanvas(w, h, static_cast<std::uint32_t>(w * 7 + h));
        source.SetSampleMode(Bilinear);
        for (const int degrees : {90, 180, 270}) {
            SCOPED_TRACE(::testing::Message() << w << " x " << h << " by " << degrees);
            const Canvas turned = *source.Turn(degrees);
            const bool sideways = degrees != 180;
            ASSERT_EQ(turned.width, sideways ? h : w);
            ASSERT_EQ(turned.height, sideways ? w : h);
            EXPECT_EQ(turned.sampleMode, Nearest);
            const Canvas expected = MakeCanvas(turned.width, turned.height, [&](int x, int y) {
                const SourcePoint from = TurnedFrom(degrees, x, y, w, h);
                return source.At(from.x, from.y);
            });
            EXPECT_EQ(turned.pixels, expected.pixels);
        }
        // Four quarter turns give the image back; two give the half turn.
        const Canvas once = *source.Turn(90);
        EXPECT_EQ(once.Turn(180)->Turn(90)->pixels, source.pixels);
        EXPECT_EQ(once.Turn(90)->pixels, source.Turn(180)->pixels);
    }
}

TEST(TurnTest, OtherAnglesAreRefused) {
    const Canvas source = Letters();
    for (const int degrees : {0, 45, -90, 360, 450}) {
        const CanvasResult result = source.Turn(degrees);
        ASSERT_FALSE(result) << degrees;
        EXPECT_EQ(result.error(), CanvasError::kUnknownMode);
    }
}

}  // namespace
}  // namespace bmpfx
