// Canvas::Flip and Canvas::Flop: exact mirror images.
#include <gtest/gtest.h>

#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::MakeCanvas;
using testing::VariedCanvas;

TEST(MirrorTest, FlipReversesTheRowsAndFlopTheColumns) {
    // Odd sizes, single rows and columns, and one large enough to be split
    // over the threads.
    const std::vector<std::pair<int, int>> sizes{{1, 1}, {1, 5}, {5, 1}, {3, 2}, {331, 217}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        Canvas source = VariedCanvas(w, h, static_cast<std::uint32_t>(w + h));
        source.SetSampleMode(Gaussian);
        const Canvas flipped = *source.Flip();
        const Canvas flopped = *source.Flop();
        EXPECT_EQ(flipped.sampleMode, Nearest);
        EXPECT_EQ(flopped.sampleMode, Nearest);
        const Canvas upsideDown =
            MakeCanvas(w, h, [&](int x, int y) { return source.At(x, h - 1 - y); });
        const Canvas mirrored =
            MakeCanvas(w, h, [&](int x, int y) { return source.At(w - 1 - x, y); });
        EXPECT_EQ(flipped.pixels, upsideDown.pixels);
        EXPECT_EQ(flopped.pixels, mirrored.pixels);
        // Both together are the half turn.
        EXPECT_EQ(flipped.Flop()->pixels, source.Turn(180)->pixels);
    }
}

}  // namespace
}  // namespace bmpfx
