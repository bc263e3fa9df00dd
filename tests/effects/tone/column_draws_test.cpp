// The noise draws made ahead while the image is still being loaded: every
// pixel gets the draws a plain column-by-column scan gives it, whatever the
// thread count and however long the loading takes, and a failed load stops
// the drawing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <bmpfx/canvas/color.h>
#include <bmpfx/parallel/threads.h>

#include "tone/column_draws.h"

namespace bmpfx {
namespace {

// Several strips of columns, so the drawing runs ahead of the applying.
constexpr int kWidth = 1000;
constexpr int kHeight = 200;
constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;
// Room for the draws of a single strip, so the drawing fills it at once and
// must wait for the load.
constexpr std::size_t kOneStripBytes = sizeof(Rgba);

struct Case {
    int threads;
    std::size_t aheadBytes;
};

class DrawAheadTest : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override { SetThreadCount(GetParam().threads); }
    void TearDown() override { SetThreadCount(0); }

    // Runs the strips of a kWidth x kHeight image ahead of a load that takes
    // a while and then succeeds or not; returns RunColumnStripsAhead's result.
    // Every applied draw is stored at its pixel, column by column.
    bool Run(bool loads) {
        struct Job {
            bool loads;
            std::vector<Rgba>& applied;
            std::atomic<int>& strips;
        } job{loads, applied, strips};
        return RunColumnStripsAhead(
            kWidth, kHeight, GetParam().aheadBytes,
            [](void* context) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return static_cast<Job*>(context)->loads;
            },
            &job,
            [](void* context, const ColumnStrip& strip) {
                auto& job = *static_cast<Job*>(context);
                for (int i = 0; i < strip.columns; ++i) {
                    for (int y = strip.firstRow; y < strip.firstRow + strip.rows; ++y) {
                        job.applied[static_cast<std::size_t>(strip.first + i) * kHeight +
                                    static_cast<std::size_t>(y)] = strip.Draw(i, y);
                    }
                }
                ++job.strips;
            },
            &job);
    }

    std::vector<Rgba> applied = std::vector<Rgba>(kPixels, Rgba{1, 2, 3, 4});
    std::atomic<int> strips{0};
};

TEST_P(DrawAheadTest, EveryPixelGetsItsDrawsInColumnOrder) {
    std::srand(41);
    std::vector<Rgba> expected(kPixels);
    DrawColors(expected.data(), kPixels);
    const int next = std::rand();

    std::srand(41);
    ASSERT_TRUE(Run(true));
    EXPECT_TRUE(applied == expected);
    EXPECT_EQ(std::rand(), next) << "four draws a pixel, and none beyond the image";
}

TEST_P(DrawAheadTest, AFailedLoadStopsTheDrawsAndAppliesNothing) {
    EXPECT_FALSE(Run(false));
    EXPECT_EQ(strips, 0);
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndRoom, DrawAheadTest,
                         ::testing::Values(Case{1, kAheadBytes}, Case{2, kOneStripBytes},
                                           Case{2, kAheadBytes}, Case{7, kOneStripBytes},
                                           Case{7, kAheadBytes}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::to_string(info.param.threads) + "Threads" +
                                    (info.param.aheadBytes == kOneStripBytes ? "OneStripAhead"
                                                                             : "FullRoom");
                         });

}  // namespace
}  // namespace bmpfx
