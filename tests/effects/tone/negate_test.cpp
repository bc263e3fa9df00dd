// Canvas::Negate: the colour negative, alpha kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::VariedCanvas;

TEST(NegateTest, EachColourChannelBecomes255MinusItselfAndAlphaStays) {
    // The sizes include a single pixel, a single column, a single row and a large odd-sized
    // canvas.
    const std::vector<std::pair<int, int>> sizes{{1, 1}, {1, 5}, {5, 1}, {3, 2}, {331, 217}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        // Source and negated come from the same call and seed, so they start out identical.
        const Canvas source = VariedCanvas(w, h, static_cast<std::uint32_t>(w * h));
        Canvas negated = VariedCanvas(w, h, static_cast<std::uint32_t>(w * h));
        // Sets Bilinear so that the check below shows Negate keeps the canvas's sample mode.
        negated.SetSampleMode(Bilinear);
        negated.Negate();
        EXPECT_EQ(negated.sampleMode, Bilinear);
        for (std::size_t i = 0; i < source.pixels.size(); ++i) {
            const Rgba p = source.pixels[i];
            // Each colour channel is flipped within a byte, and alpha is copied unchanged.
            const Rgba expected{static_cast<std::uint8_t>(255 - p.r),
                                static_cast<std::uint8_t>(255 - p.g),
                                static_cast<std::uint8_t>(255 - p.b), p.a};
            ASSERT_EQ(negated.pixels[i], expected) << "pixel " << i;
        }
    }
}

}  // namespace
}  // namespace bmpfx
