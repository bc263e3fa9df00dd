/*
 * Tests of Canvas: building from a size, loading, saving, copying, cropping and releasing, with
 * every failure returned as a CanvasResult carrying its reason. Saved files are checked with
 * Decode24, a hand decoder that shares no code with the reader. Copy is shown to read the canvas's
 * bitmap, which Save refreshes from the pixels, so a copy lags behind pixel edits until the next
 * save. Tests under CanvasFileTest first ask Readable whether the strict reader accepts the built
 * file. Each test that writes files uses its own TempDir.
 */
#include <bmpfx/bmp/wide_reader.h>
#include <bmpfx/canvas/canvas.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::BmpFields;
using testing::BuildBmp;
using testing::Bytes;
using testing::MakeCanvas;
using testing::TempDir;

// Reads four bytes from at as a little-endian value, lowest byte first, so bytes 54, 0, 0, 0 give
// 54; the caller keeps at + 3 in range.
std::uint32_t Field32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A 24-bit file decoded by hand, independently of the reader: rows are stored
// bottom-up as blue, green, red, each padded to four bytes.
struct File24 {
    // Left 0 when the buffer is shorter than the 54 header bytes, so a check against 24 fails
    // instead of reading past the end.
    int bitCount = 0;
    // Start of the pixel rows, taken from byte 10 of the file header.
    std::uint32_t offBits = 0;
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // alpha 255, row by row from the top
};

// On any shortfall the fields read so far stay set and pixels stays empty, so the test's pixel
// comparison fails visibly rather than reading out of range.
File24 Decode24(const Bytes& b) {
    File24 f;
    if (b.size() < 54) return f;
    f.offBits = Field32(b, 10);
    f.width = static_cast<int>(Field32(b, 18));
    f.height = static_cast<int>(Field32(b, 22));
    // Two-byte bit count at offset 28, low byte first.
    f.bitCount = b[28] | b[29] << 8;
    if (f.bitCount != 24) return f;
    // Three bytes per pixel rounded up to a multiple of four: width 3 gives 9 bytes, padded to 12.
    const std::size_t rowBytes = (static_cast<std::size_t>(f.width) * 3 + 3) / 4 * 4;
    // The whole pixel area must be present before any pixel is read, so the loops below never
    // index past the end.
    if (b.size() < f.offBits + rowBytes * static_cast<std::size_t>(f.height)) return f;
    for (int y = 0; y < f.height; ++y) {
        // Rows are stored bottom-up, so output row y is stored row height - 1 - y; with height 2,
        // the top row comes from the second stored row.
        const std::size_t row = f.offBits + rowBytes * static_cast<std::size_t>(f.height - 1 - y);
        for (int x = 0; x < f.width; ++x) {
            const std::size_t at = row + 3 * static_cast<std::size_t>(x);
            // Stored order is blue, green, red, so at + 2, at + 1 and at give red, green and blue.
            f.pixels.push_back(Rgba{b[at + 2], b[at + 1], b[at], 255});
        }
    }
    return f;
}

// The reader may not be able to load a file yet; a Canvas built from such a
// file would end the whole test program, so the tests ask first.
bool Readable(const std::string& path) {
    Bitmap probe;
    // Asks the strict Bitmap reader, not Canvas::Load.
    return probe.ReadFromFile(path.c_str());
}

// Decode24 reports alpha 255 for every pixel, so a canvas pixel is compared with its alpha forced
// to 255.
Rgba Opaque(Rgba c) {
    return Rgba{c.r, c.g, c.b, 255};
}

// A fresh canvas has pixelCount equal to width times height, here 3 x 2 = 6, uses Nearest
// sampling, and holds kBlankWhite everywhere.
TEST(CanvasTest, BlankCanvasFromASize) {
    const Canvas c = *Canvas::Create(3, 2);
    EXPECT_EQ(c.width, 3);
    EXPECT_EQ(c.height, 2);
    EXPECT_EQ(c.pixelCount, 6);
    EXPECT_EQ(c.sampleMode, Nearest);
    ASSERT_EQ(c.pixels.size(), 6u);
    for (const Rgba& p : c.pixels)
        EXPECT_EQ(p, kBlankWhite);
}

TEST(CanvasTest, SavedBlankCanvasIsAWhite24BitFile) {
    TempDir dir;
    Canvas c = *Canvas::Create(3, 2);
    const std::string path = dir.File("blank.bmp");
    ASSERT_TRUE(c.Save(path.c_str()));
    const File24 f = Decode24(testing::ReadFileBytes(path));
    EXPECT_EQ(f.bitCount, 24);
    EXPECT_EQ(f.width, 3);
    EXPECT_EQ(f.height, 2);
    // Decode24 sets alpha to 255, so the blank pixels are expected back as kOpaqueWhite.
    EXPECT_EQ(f.pixels, std::vector<Rgba>(6, kOpaqueWhite));
}

TEST(CanvasTest, SavedPixelsKeepTheirPlaces) {
    TempDir dir;
    // Each channel encodes the position, so a pixel in the wrong place or with swapped channels
    // shows up; alpha varies with x to show it is not written.
    Canvas c = MakeCanvas(3, 2, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(10 * x + y), static_cast<std::uint8_t>(100 + x),
                    static_cast<std::uint8_t>(200 + y), static_cast<std::uint8_t>(x)};
    });
    const std::string first = dir.File("first.bmp");
    const std::string second = dir.File("second.bmp");
    ASSERT_TRUE(c.Save(first.c_str()));
    ASSERT_TRUE(c.Save(second.c_str()));
    // Two saves of an unchanged canvas must write identical bytes.
    const Bytes bytes = testing::ReadFileBytes(first);
    EXPECT_EQ(bytes, testing::ReadFileBytes(second));

    const File24 f = Decode24(bytes);
    ASSERT_EQ(f.pixels.size(), 6u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(f.pixels[static_cast<std::size_t>(y * 3 + x)], Opaque(c.At(x, y)));
    }
    // After a save the canvas's bitmap holds 24 bits per pixel.
    EXPECT_EQ(c.bitmap.BitDepth(), 24);
}

TEST(CanvasTest, SaveToAPathThatCannotBeOpenedFails) {
    TempDir dir;
    Canvas c = testing::UniformCanvas(2, 2, Rgba{1, 2, 3, 4});
    const std::string path = dir.File("no-such-folder/out.bmp");
    // An unopenable, a null and an empty path all fail, no file appears, and the pixels stay as
    // they were.
    EXPECT_FALSE(c.Save(path.c_str()));
    EXPECT_FALSE(c.Save(nullptr));
    EXPECT_FALSE(c.Save(""));
    EXPECT_FALSE(testing::FileExists(path));
    for (const Rgba& p : c.pixels)
        EXPECT_EQ(p, (Rgba{1, 2, 3, 4}));
}

// The program's last save writes the same bytes as SaveAtDepth, straight from
// the pixels at 24 and 32 bits, for a built canvas (unset resolution) and a
// loaded one (the file's resolution), and leaves the canvas empty.
TEST(CanvasTest, SaveAndReleaseWritesWhatSaveAtDepthWrites) {
    TempDir dir;
    BmpFields f;
    f.biWidth = 3;  // rows with padding at every depth
    f.biHeight = 2;
    // Different resolutions in x and y, which a loaded canvas carries into its saves.
    f.biXPelsPerMeter = 2835;
    f.biYPelsPerMeter = 1234;
    // Twelve bytes per row: three pixels of blue, green and red, then three bytes of padding,
    // bottom row first.
    f.pixelData = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0};
    const std::string loadedPath = dir.File("loaded.bmp");
    testing::WriteFileBytes(loadedPath, BuildBmp(f));
    const auto built = [] {
        return MakeCanvas(3, 2, [](int x, int y) {
            return Rgba{static_cast<std::uint8_t>(40 * x + y), static_cast<std::uint8_t>(7 * y),
                        static_cast<std::uint8_t>(250 - x), static_cast<std::uint8_t>(x + 9 * y)};
        });
    };
    // Each call loads and posterizes afresh, so expected and released start as equal but separate
    // canvases.
    const auto loaded = [&] {
        Canvas c = *Canvas::Load(loadedPath.c_str());
        c.Posterize(3);
        return c;
    };
    // Each depth is tried on a built and a loaded canvas; the two canvases of a round are made
    // separately, so releasing one leaves the other's save untouched.
    for (const int depth : {24, 32, 8}) {
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + (fromFile ? ", loaded" : ", built"));
            Canvas expected = fromFile ? loaded() : built();
            Canvas released = fromFile ? loaded() : built();
            // The same two paths are reused each round and overwritten by each save.
            const std::string want = dir.File("want.bmp");
            const std::string got = dir.File("got.bmp");
            ASSERT_TRUE(expected.SaveAtDepth(want.c_str(), depth));
            ASSERT_TRUE(released.SaveAndRelease(got.c_str(), depth));
            EXPECT_EQ(testing::ReadFileBytes(got), testing::ReadFileBytes(want));
            EXPECT_TRUE(released.Empty());
        }
    }
    Canvas c = built();
    // A failed SaveAndRelease still empties the canvas.
    EXPECT_FALSE(c.SaveAndRelease(dir.File("no-such-folder/out.bmp").c_str(), 24));
    EXPECT_TRUE(c.Empty());
}

TEST(CanvasTest, ReleasedCanvasHoldsNothingAndSavesNothing) {
    TempDir dir;
    Canvas c = *Canvas::Create(4, 3);
    // After Release, Contains is false even at (0, 0), Sample answers opaque white as for a point
    // outside, and Save fails without creating a file.
    c.Release();
    EXPECT_TRUE(c.pixels.empty());
    EXPECT_FALSE(c.Contains(0, 0));
    EXPECT_EQ(c.Sample(0.0, 0.0), kOpaqueWhite);
    const std::string path = dir.File("released.bmp");
    EXPECT_FALSE(c.Save(path.c_str()));
    EXPECT_FALSE(testing::FileExists(path));
}

// The copy is filled from the source's bitmap, which only construction and
// Save bring up to date.
TEST(CanvasTest, CopyShowsTheImageAsLastBuiltOrSaved) {
    TempDir dir;
    Canvas source = *Canvas::Create(2, 2);
    source.At(1, 0) = Rgba{1, 2, 3, 4};
    // The sample mode is not carried into a copy, which starts at Nearest.
    source.SetSampleMode(Gaussian);

    // Before any save the bitmap still holds what Create put there, so the copy shows blank white,
    // not the pixel just set.
    const Canvas before = *source.Copy();
    EXPECT_EQ(before.sampleMode, Nearest);
    EXPECT_EQ(before.width, 2);
    EXPECT_EQ(before.pixelCount, 4);
    for (const Rgba& p : before.pixels)
        EXPECT_EQ(p, kBlankWhite);

    // Save copies the pixels into the bitmap before it writes, so the copy
    // follows even where the write itself fails.
    source.Save(dir.File("saved.bmp").c_str());
    const Canvas after = *source.Copy();
    EXPECT_EQ(after.At(1, 0), (Rgba{1, 2, 3, 4}));  // alpha travels through the bitmap
    // Pixels untouched since Create are still kBlankWhite in the later copy.
    EXPECT_EQ(after.At(0, 0), kBlankWhite);
    EXPECT_EQ(after.At(0, 1), kBlankWhite);
}

TEST(CanvasTest, ContainsOnlyPointsOnTheGrid) {
    const Canvas c = *Canvas::Create(4, 3);
    struct Case {
        int x, y;
        bool inside;
    };
    // Extreme coordinates must be rejected like any other point off the grid.
    const Case cases[] = {{0, 0, true},  {3, 2, true},  {-1, 0, false},      {0, -1, false},
                          {4, 0, false}, {0, 3, false}, {INT_MIN, 0, false}, {0, INT_MAX, false}};
    for (const Case& k : cases)
        EXPECT_EQ(c.Contains(k.x, k.y), k.inside) << k.x << ", " << k.y;
}

TEST(CanvasTest, CropTakesTheRectangle) {
    Canvas source = MakeCanvas(4, 4, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9, 9};
    });
    source.SetSampleMode(Bilinear);
    // Crop(x, y, w, h) takes w columns from x and h rows from y: Crop(1, 1, 2, 3) on 4 x 4 gives 2
    // x 3, with crop (i, j) equal to source (1 + i, 1 + j), and like Copy it resets the sample
    // mode.
    const Canvas crop = *source.Crop(1, 1, 2, 3);
    EXPECT_EQ(crop.width, 2);
    EXPECT_EQ(crop.height, 3);
    EXPECT_EQ(crop.sampleMode, Nearest);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(crop.At(i, j), source.At(1 + i, 1 + j)) << i << ", " << j;
    }
    // Cropping the full area reproduces the pixels exactly.
    const Canvas whole = *source.Crop(0, 0, 4, 4);
    EXPECT_EQ(whole.pixels, source.pixels);
}

// Nothing in the toolkit ends the process: a canvas that cannot be built is
// a failure with its reason.
TEST(CanvasTest, FailuresAreValues) {
    struct Case {
        const char* name;
        CanvasResult result;
        CanvasError error;
    };
    const Canvas c = *Canvas::Create(3, 3);
    Canvas released = *Canvas::Create(2, 2);
    released.Release();
    // Sizes of zero or below are kBadSize; 65536 x 65536 and INT_MAX x 2 are positive but too many
    // pixels, so kTooLarge. Crop(1, 0, 3, 1) on 3 x 3 would end at column 4, and Crop(INT_MAX, 0,
    // 2, 1) would overflow x + w; both are kOutsideCanvas. A released canvas copies as kBadSize.
    const Case cases[] = {
        {"0 x 5", Canvas::Create(0, 5), CanvasError::kBadSize},
        {"5 x 0", Canvas::Create(5, 0), CanvasError::kBadSize},
        {"-1 x 3", Canvas::Create(-1, 3), CanvasError::kBadSize},
        {"3 x INT_MIN", Canvas::Create(3, INT_MIN), CanvasError::kBadSize},
        {"65536 x 65536", Canvas::Create(65536, 65536), CanvasError::kTooLarge},
        {"INT_MAX x 2", Canvas::Create(INT_MAX, 2), CanvasError::kTooLarge},
        {"empty crop", c.Crop(0, 0, 0, 2), CanvasError::kBadSize},
        {"crop past the right", c.Crop(1, 0, 3, 1), CanvasError::kOutsideCanvas},
        {"crop from above", c.Crop(0, -1, 1, 1), CanvasError::kOutsideCanvas},
        {"crop overflowing", c.Crop(INT_MAX, 0, 2, 1), CanvasError::kOutsideCanvas},
        {"copy of a released canvas", released.Copy(), CanvasError::kBadSize},
    };
    for (const Case& k : cases) {
        ASSERT_FALSE(k.result) << k.name;
        EXPECT_EQ(k.result.error(), k.error) << k.name;
        // Describe must give each of these errors a message of its own, not the fallback text.
        EXPECT_NE(std::string(Describe(k.result.error())), "unknown error") << k.name;
    }
}

TEST(CanvasTest, UnreadableFileGivesTheReaderReason) {
    TempDir dir;
    const std::string notBmp = dir.File("text.bmp");
    testing::WriteFileBytes(notBmp, Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    const struct {
        const char* path;
        ReadResult reason;
    } cases[] = {{"", ReadResult::kCannotOpen},
                 {nullptr, ReadResult::kCannotOpen},
                 {notBmp.c_str(), ReadResult::kNotBmp}};
    for (const auto& k : cases) {
        const CanvasResult loaded = Canvas::Load(k.path);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), CanvasError::kUnreadable);
        EXPECT_EQ(loaded.readResult(), k.reason);
    }
}

// Loading goes through the wide reader: a run-length file the exports' strict
// reader refuses loads, and a file that ends early loads with its damage told.
TEST(CanvasTest, LoadReadsWhatTheWideReaderReads) {
    const std::string rle = testing::SourcePath("tests/corpus/bmpsuite/g/pal8rle.bmp");
    Bitmap strict;
    // The strict reader must refuse this run-length file for the test to show that Load reads
    // more.
    ASSERT_FALSE(strict.ReadFromFile(rle.c_str()));
    BmpReadReport report;
    // Load fills report; its width matches the loaded canvas.
    const CanvasResult loaded = Canvas::Load(rle.c_str(), &report);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, report.width);
    EXPECT_FALSE(report.Damaged());

    TempDir dir;
    Bytes bytes = testing::ReadFileBytes(testing::SourcePath("samples/sunrise.bmp"));
    // Halving the file cuts off pixel rows: the load still succeeds, but the report is damaged and
    // counts fewer rows than the canvas height.
    bytes.resize(bytes.size() / 2);
    const std::string cut = dir.File("cut.bmp");
    testing::WriteFileBytes(cut, bytes);
    const CanvasResult damaged = Canvas::Load(cut.c_str(), &report);
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(report.Damaged());
    EXPECT_LT(report.rowsArrived, damaged->height);
}

// --- Files: these need the BMP reader ---

TEST(CanvasFileTest, Loads24BitPixelsWithAlphaZero) {
    TempDir dir;
    BmpFields f;
    f.biWidth = 2;
    f.biHeight = 2;
    // Bottom row first: (0,1) (1,1), then the top row (0,0) (1,0); each
    // pixel blue, green, red, and two bytes of padding per row.
    f.pixelData = {31, 32, 33, 41, 42, 43, 0, 0,  //
                   11, 12, 13, 21, 22, 23, 0, 0};
    const std::string path = dir.File("two.bmp");
    testing::WriteFileBytes(path, BuildBmp(f));
    ASSERT_TRUE(Readable(path)) << "the reader cannot load a plain 24-bit file yet";

    // Loaded pixels get alpha 0 from a 24-bit file, and the stored blue, green, red bytes 11, 12,
    // 13 become {13, 12, 11, 0} at (0, 0).
    const Canvas c = *Canvas::Load(path.c_str());
    EXPECT_EQ(c.width, 2);
    EXPECT_EQ(c.height, 2);
    EXPECT_EQ(c.pixelCount, 4);
    EXPECT_EQ(c.sampleMode, Nearest);
    const std::vector<Rgba> expected = {
        {13, 12, 11, 0}, {23, 22, 21, 0}, {33, 32, 31, 0}, {43, 42, 41, 0}};
    EXPECT_EQ(c.pixels, expected);
}

TEST(CanvasFileTest, ThirtyTwoBitFileKeepsAlphaAndSavesAt24Bits) {
    TempDir dir;
    BmpFields f;
    f.biWidth = 2;
    f.biHeight = 1;
    f.biBitCount = 32;
    // Two pixels of four bytes each, blue, green, red and alpha; eight bytes already fill a
    // multiple of four, so there is no padding.
    f.pixelData = {1, 2, 3, 200, 4, 5, 6, 7};
    const std::string path = dir.File("alpha.bmp");
    testing::WriteFileBytes(path, BuildBmp(f));
    ASSERT_TRUE(Readable(path));

    Canvas c = *Canvas::Load(path.c_str());
    // Alphas 200 and 7 survive the load, but the 24-bit save drops them and Decode24 reads 255.
    EXPECT_EQ(c.pixels, (std::vector<Rgba>{{3, 2, 1, 200}, {6, 5, 4, 7}}));
    const std::string out = dir.File("out.bmp");
    ASSERT_TRUE(c.Save(out.c_str()));
    const File24 saved = Decode24(testing::ReadFileBytes(out));
    EXPECT_EQ(saved.bitCount, 24);
    EXPECT_EQ(saved.pixels, (std::vector<Rgba>{{3, 2, 1, 255}, {6, 5, 4, 255}}));
}

TEST(CanvasFileTest, PaletteFileLoadsEntryColoursAndSavesWithoutPalette) {
    TempDir dir;
    BmpFields f;
    f.biWidth = 3;
    f.biHeight = 1;
    f.biBitCount = 8;
    // Two entries, blue, green, red and a fourth byte that becomes alpha.
    f.afterHeaders = {10, 20, 30, 40, 50, 60, 70, 80};
    // Indices 1, 0, 1, then one padding byte to bring the row to four bytes.
    f.pixelData = {1, 0, 1, 0};
    const std::string path = dir.File("indexed.bmp");
    testing::WriteFileBytes(path, BuildBmp(f));
    ASSERT_TRUE(Readable(path));

    Canvas c = *Canvas::Load(path.c_str());
    // Index 1 is the second entry, blue 50, green 60, red 70 and fourth byte 80, which loads as
    // {70, 60, 50, 80}.
    EXPECT_EQ(c.pixels, (std::vector<Rgba>{{70, 60, 50, 80}, {30, 20, 10, 40}, {70, 60, 50, 80}}));
    const std::string out = dir.File("out.bmp");
    ASSERT_TRUE(c.Save(out.c_str()));
    const File24 saved = Decode24(testing::ReadFileBytes(out));
    EXPECT_EQ(saved.bitCount, 24);
    EXPECT_EQ(saved.offBits, 54u);  // no palette
    EXPECT_EQ(saved.pixels,
              (std::vector<Rgba>{{70, 60, 50, 255}, {30, 20, 10, 255}, {70, 60, 50, 255}}));
}

TEST(CanvasFileTest, CopyOfALoadedCanvasShowsTheFileUntilSaved) {
    TempDir dir;
    BmpFields f;
    f.biWidth = 1;
    f.biHeight = 1;
    // One pixel of three bytes and one byte of padding.
    f.pixelData = {1, 2, 3, 0};
    const std::string path = dir.File("one.bmp");
    testing::WriteFileBytes(path, BuildBmp(f));
    ASSERT_TRUE(Readable(path));

    Canvas c = *Canvas::Load(path.c_str());
    // The edited pixel stays out of the bitmap, so the copy shows the file's {3, 2, 1, 0} until
    // Save refreshes it.
    c.At(0, 0) = Rgba{9, 9, 9, 9};
    EXPECT_EQ(c.Copy()->At(0, 0), (Rgba{3, 2, 1, 0}));
    ASSERT_TRUE(c.Save(dir.File("changed.bmp").c_str()));
    EXPECT_EQ(c.Copy()->At(0, 0), (Rgba{9, 9, 9, 9}));
}

}  // namespace
}  // namespace bmpfx
