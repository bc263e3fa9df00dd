// The mosaic written a row at a time gives the file that the built mosaic,
// saved, gives: stretches of a row that start inside it, rows no cell
// reaches, and every depth.
#include <gtest/gtest.h>

#include <string>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/parallel/threads.h>

#include "canvas/row_source.h"
#include "effects/tone/mosaic_rows.h"
#include "support/test_support.h"

namespace bmpfx {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::VariedCanvas;

TEST(MosaicRowsTest, SavesWhatTheBuiltMosaicSaves) {
    TempDir dir;
    struct Case {
        int width;
        int height;
        int cellSize;
        int depth;
        int threads;
    };
    // Wider than one stretch of a row; taller than the painted rows; cells
    // of one pixel, of odd and even sizes, and too large to paint any.
    for (const Case c :
         {Case{1100, 40, 8, 24, 2}, Case{30, 900, 3, 32, 7}, Case{777, 300, 1, 24, 1},
          Case{513, 20, 5, 8, 2}, Case{40, 30, 100, 24, 2}}) {
        SetThreadCount(c.threads);
        const std::string where = std::to_string(c.width) + " x " + std::to_string(c.height) +
                                  ", cells of " + std::to_string(c.cellSize) + ", depth " +
                                  std::to_string(c.depth);
        const Canvas source = VariedCanvas(c.width, c.height);
        const std::string streamed = dir.File("streamed.bmp");
        ASSERT_TRUE(SaveRows(MosaicRows(source, c.cellSize), streamed.c_str(), c.depth)) << where;
        CanvasResult built = source.ChannelMosaic(c.cellSize);
        ASSERT_TRUE(built) << where;
        const std::string expected = dir.File("expected.bmp");
        ASSERT_TRUE(built->SaveAndRelease(expected.c_str(), c.depth)) << where;
        EXPECT_EQ(ReadFileBytes(streamed), ReadFileBytes(expected)) << where;
    }
    SetThreadCount(0);
}

}  // namespace
}  // namespace bmpfx
