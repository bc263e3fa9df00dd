// A turn written as it is sampled gives the file that Rotate's result, saved,
// gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/parallel/threads.h>

#include "effects/geometry/planned_turn.h"
#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::UniformCanvas;
using testing::VariedCanvas;

// The three modes, three angles and three depths make 27 runs, each comparing a file saved by the
// plan with one saved from Rotate's canvas at the same depth.
TEST(PlannedTurnTest, SavesWhatRotateThenSaveWrite) {
    TempDir dir;
    // Tall enough for more than one band of rows in the file.
    Canvas source = VariedCanvas(120, 800);
    int run = 0;
    for (const int mode : {0, 1, 2}) {
        source.SetSampleMode(mode);
        for (const double degrees : {30.0, -45.0, 200.0}) {
            for (const int depth : {24, 32, 8}) {
                // Each thread count in turn.
                const int threads = (run++ % 3) * 3 + 1;
                SetThreadCount(threads);
                const std::string where = std::to_string(threads) + " threads, mode " +
                                          std::to_string(mode) + ", " + std::to_string(degrees) +
                                          " degrees, depth " + std::to_string(depth);
                // Plan gives an empty result for turns it leaves to Rotate (see the next test);
                // every case here must be planned and carry no error.
                const auto plan = PlannedTurn::Plan(source, degrees);
                ASSERT_TRUE(plan && !plan->Error()) << where;
                const std::string planned = dir.File("planned.bmp");
                // The same two file names are written on every run, so each comparison reads the
                // files just saved.
                ASSERT_TRUE(plan->Save(planned.c_str(), depth)) << where;
                CanvasResult turned = source.Rotate(degrees);
                ASSERT_TRUE(turned) << where;
                EXPECT_EQ(plan->Width(), turned->width) << where;
                EXPECT_EQ(plan->Height(), turned->height) << where;
                const std::string expected = dir.File("expected.bmp");
                ASSERT_TRUE(turned->SaveAndRelease(expected.c_str(), depth)) << where;
                // Whole-file bytes, so headers, row padding and every pixel must agree, not only
                // the size checked above.
                EXPECT_EQ(ReadFileBytes(planned), ReadFileBytes(expected)) << where;
            }
        }
    }
    // The last run set 7 threads; this sets the count to 0 before later tests run.
    SetThreadCount(0);
}

TEST(PlannedTurnTest, LeavesToRotateWhatItDoesNotPlan) {
    Canvas source = VariedCanvas(5, 4);
    // A NaN angle yields no plan at all, rather than a plan holding an error.
    EXPECT_FALSE(PlannedTurn::Plan(source, std::nan("")));
    source.SetSampleMode(7);  // black outside the source: the whole square is kept
    EXPECT_FALSE(PlannedTurn::Plan(source, 30.0));
}

TEST(PlannedTurnTest, NothingButOpaqueWhiteIsAnErrorAndWritesNothing) {
    TempDir dir;
    const Canvas white = UniformCanvas(6, 5, kOpaqueWhite);
    const auto plan = PlannedTurn::Plan(white, 30.0);
    ASSERT_TRUE(plan);
    // A white source still yields a plan; the failure shows only in Error() and in Save refusing
    // to create the file.
    EXPECT_EQ(plan->Error(), CanvasError::kNoContent);
    const std::string path = dir.File("none.bmp");
    EXPECT_FALSE(plan->Save(path.c_str(), 24));
    EXPECT_FALSE(testing::FileExists(path));
}

}  // namespace
}  // namespace bmpfx
