// The mosaic written a row at a time gives the file that the built mosaic,
// saved, gives: stretches of a row that start inside it, rows no cell
// reaches, and every depth.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/parallel/threads.h>

#include "canvas/row_source.h"
#include "effects/filters/mosaic_rows.h"
#include "helpers/test_support.h"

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

// The program makes a lone mosaic from the loaded bitmap, with no canvas.
TEST(MosaicRowsTest, FromABitmapSavesWhatTheCanvasMadeFromItSaves) {
    TempDir dir;
    Bitmap bitmap;
    bitmap.SetBitDepth(32);
    ASSERT_TRUE(bitmap.SetSize(700, 90));
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 700; ++x) {
            bitmap.SetPixel(
                x, y,
                BgraPixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                          static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(x * y)});
        }
    }
    const std::string streamed = dir.File("streamed.bmp");
    ASSERT_TRUE(SaveRows(MosaicRows(bitmap, 6), streamed.c_str(), 32));
    CanvasResult canvas = Canvas::FromBitmap(Bitmap(bitmap));
    ASSERT_TRUE(canvas);
    CanvasResult built = canvas->ChannelMosaic(6);
    ASSERT_TRUE(built);
    const std::string expected = dir.File("expected.bmp");
    ASSERT_TRUE(built->SaveAndRelease(expected.c_str(), 32));
    EXPECT_EQ(ReadFileBytes(streamed), ReadFileBytes(expected));
}

}  // namespace
}  // namespace bmpfx
