// A file's rows decoded a band at a time, straight from the file, give what
// the whole file's read gives, and are written at every depth with the bytes
// the whole image would be.
#include "bmp/row_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <bmpfx/bmp/wide_reader.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::BmpFields;
using testing::Bytes;
using testing::TempDir;

// Makes reproducible bytes with no pattern: each step advances a linear congruential generator and
// keeps the top byte of its state, so the same seed always gives the same bytes.
Bytes Varied(std::size_t count, std::uint32_t seed) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

// Stores each mask with Put32 in the order given, so red, green, blue and then alpha, if present,
// follow the headers.
Bytes Masks(std::vector<std::uint32_t> masks) {
    Bytes out;
    for (const std::uint32_t mask : masks)
        testing::Put32(out, mask);
    return out;
}

// Each BMP row is padded to a whole number of 32-bit words. For example, 37 pixels at 1 bit gives
// (37 + 31) / 32 = 2 words, so 8 bytes, and 17 pixels at 16 bits gives 303 / 32 = 9 words, so 36
// bytes.
std::size_t RowBytes(int width, int bits) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
}

// An uncompressed file whose pixels are stored bytes of no pattern.
Bytes StoredFile(int width, int height, int bits, std::uint32_t compression = 0,
                 Bytes afterHeaders = {}) {
    BmpFields fields;
    fields.biWidth = width;
    fields.biHeight = height;
    fields.biBitCount = static_cast<std::uint16_t>(bits);
    fields.biCompression = compression;
    fields.biXPelsPerMeter = 3780;
    fields.biYPelsPerMeter = 1234;
    fields.afterHeaders = std::move(afterHeaders);
    // The pixel section is exactly the padded rows times the height. The seed comes from the width
    // and depth, so each case stores different bytes.
    fields.pixelData = Varied(RowBytes(width, bits) * static_cast<std::size_t>(height),
                              static_cast<std::uint32_t>(width * 131 + bits));
    return testing::BuildBmp(fields);
}

// What the whole image, read from memory, changed and written at `depth`, holds.
Bytes WrittenWhole(const Bytes& file, int depth, const PixelChange& change,
                   const std::string& path) {
    Bitmap bitmap;
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros can only appear in functions
    // returning void.
    EXPECT_EQ(ReadBmp(file, bitmap).result, ReadResult::kOk);
    // An empty PixelChange tests false and is skipped. Otherwise it runs over every pixel before
    // the depth is set, so the expected file holds the changed pixels at the requested depth.
    if (change) change(bitmap.pixels.data(), bitmap.pixels.size());
    EXPECT_TRUE(bitmap.SetBitDepth(depth));
    EXPECT_TRUE(bitmap.WriteToFile(path.c_str()));
    return testing::ReadFileBytes(path);
}

// Flips a fixed set of red bits and adds 77 to alpha, which wraps modulo 256; for example, alpha
// 200 becomes 21.
void Scramble(BgraPixel* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        pixels[i].red = static_cast<std::uint8_t>(pixels[i].red ^ 0x5A);
        pixels[i].alpha = static_cast<std::uint8_t>(pixels[i].alpha + 77);
    }
}

// Each case is decoded twice: once from the file on disk through BmpRowFile, and once from the
// same bytes in memory through ReadBmp. The pixels, palette, depth and resolution must match, and
// every write made band by band must equal the whole image written the ordinary way.
TEST(RowFile, GivesTheWholeReadsPixelsAndBytes) {
    struct Case {
        std::string name;
        Bytes file;
    };
    // The bytes passed after the headers stand in front of the pixels. For example, 20 bytes at 4
    // bits give five 4-byte entries, and 1024 + 10 at 8 bits give a full palette followed by a
    // 10-byte gap. Compression 3 takes three masks and 6 takes four, the fourth being alpha.
    const std::vector<Case> cases{
        {"1 bit", StoredFile(37, 9, 1, 0, Varied(8, 1))},
        {"2 bits", StoredFile(19, 7, 2, 0, Varied(16, 2))},
        {"4 bits, a short palette", StoredFile(23, 5, 4, 0, Varied(20, 3))},
        {"8 bits, a gap after the palette", StoredFile(31, 6, 8, 0, Varied(1024 + 10, 4))},
        {"16 bits", StoredFile(17, 8, 16)},
        {"16 bits, 5-6-5", StoredFile(17, 8, 16, 3, Masks({0xF800, 0x07E0, 0x001F}))},
        {"24 bits", StoredFile(29, 11, 24)},
        {"32 bits", StoredFile(13, 10, 32)},
        {"32 bits, masks with alpha",
         StoredFile(13, 10, 32, 6, Masks({0xFF00, 0xFF0000, 0xFF000000, 0xFF}))},
        // Several bands, read and written.
        {"8 bits, many rows", StoredFile(600, 1100, 8, 0, Varied(1024, 5))},
        {"24 bits, many rows", StoredFile(601, 1300, 24)},
    };
    // All three paths are reused by every case, so each case overwrites the files left by the one
    // before.
    TempDir dir;
    const std::string in = dir.File("in.bmp");
    const std::string out = dir.File("out.bmp");
    const std::string want = dir.File("want.bmp");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        testing::WriteFileBytes(in, test.file);
        const auto file = BmpRowFile::Open(in.c_str());
        ASSERT_TRUE(file);

        Bitmap expected;
        ASSERT_EQ(ReadBmp(test.file, expected).result, ReadResult::kOk);
        Bitmap whole;
        // ReadWhole returns an optional failure, and an empty one means the read succeeded.
        ASSERT_FALSE(file->ReadWhole(whole));
        EXPECT_EQ(whole.pixels, expected.pixels);
        EXPECT_EQ(whole.palette, expected.palette);
        EXPECT_EQ(whole.BitDepth(), expected.BitDepth());
        EXPECT_EQ(whole.xPelsPerMeter, expected.xPelsPerMeter);
        EXPECT_EQ(whole.yPelsPerMeter, expected.yPelsPerMeter);

        for (const int depth : {1, 4, 8, 16, 24, 32}) {
            // Every depth is written both unchanged and scrambled, and each result is compared
            // with the whole-image route written to `want`.
            for (const PixelChange& change : {PixelChange(), PixelChange(&Scramble)}) {
                SCOPED_TRACE(std::to_string(depth) + (change ? " bits, changed" : " bits"));
                ASSERT_TRUE(WriteRowFile(*file, out.c_str(), WholeImageAt(*file, depth), change));
                EXPECT_EQ(testing::ReadFileBytes(out),
                          WrittenWhole(test.file, depth, change, want));
            }
        }
        // At the depth it is decoded to, with its own palette: the loaded
        // bitmap written as it is.
        RowFileOutput asLoaded = WholeImageAt(*file, file->Shape().BitDepth());
        asLoaded.ownPalette = true;
        ASSERT_TRUE(WriteRowFile(*file, out.c_str(), asLoaded, {}));
        ASSERT_TRUE(expected.WriteToFile(want.c_str()));
        EXPECT_EQ(testing::ReadFileBytes(out), testing::ReadFileBytes(want));
    }
}

TEST(RowFile, OtherFilesAreLeftToTheOrdinaryRead) {
    // A valid 24-bit file, used below with its last byte cut off.
    const Bytes whole = StoredFile(8, 8, 24);
    BmpFields topDown;
    topDown.biWidth = 4;
    // A negative height marks rows stored top row first.
    topDown.biHeight = -4;
    topDown.pixelData = Bytes(48);
    BmpFields runLength;
    runLength.biWidth = 4;
    runLength.biHeight = 4;
    runLength.biBitCount = 8;
    // Compression 1 is run-length encoding at 8 bits, with the 1024 bytes serving as its palette.
    runLength.biCompression = 1;
    runLength.afterHeaders = Bytes(1024);
    runLength.pixelData = {0, 1};
    const std::vector<std::pair<std::string, Bytes>> cases{
        {"top-down", testing::BuildBmp(topDown)},
        {"run-length", testing::BuildBmp(runLength)},
        {"a byte short of its rows", Bytes(whole.begin(), whole.end() - 1)},
        {"not a BMP file", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0}},
        {"empty", Bytes{}},
    };
    TempDir dir;
    const std::string path = dir.File("in.bmp");
    // Each of these must make Open yield nothing, so none of them is handled row by row.
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        testing::WriteFileBytes(path, bytes);
        EXPECT_FALSE(BmpRowFile::Open(path.c_str()));
    }
    // A path that does not exist and a path that names a folder are refused as well.
    EXPECT_FALSE(BmpRowFile::Open(dir.File("missing.bmp").c_str()));
    EXPECT_FALSE(BmpRowFile::Open(dir.path().c_str()));
}

// The file shrinks after it was opened: its first bands are read, and the
// band that meets the end, on whichever thread reads it, says so.
TEST(RowFile, AFileCutAfterOpeningFailsEveryReadWithItsEnd) {
    TempDir dir;
    const std::string in = dir.File("in.bmp");
    // At 24 bits each 700-pixel row takes 2100 bytes, so cutting the file at half its size leaves
    // roughly the first half of the rows.
    const Bytes file = StoredFile(700, 1200, 24);
    testing::WriteFileBytes(in, file);
    const auto rows = BmpRowFile::Open(in.c_str());
    ASSERT_TRUE(rows);
    // The file is rewritten after Open has succeeded, so the reads below find the shortened file
    // on disk.
    testing::WriteFileBytes(in, Bytes(file.begin(), file.begin() + file.size() / 2));
    const auto ended = [](const std::optional<RowReadFailure>& failure) {
        return failure && failure->kind == RowReadFailure::Kind::kEnded;
    };

    Bitmap bitmap;
    EXPECT_TRUE(ended(rows->ReadWhole(bitmap)));
    std::optional<RowReadFailure> failure;
    EXPECT_FALSE(WriteRowFile(*rows, dir.File("out.bmp").c_str(), WholeImageAt(*rows, 24), {}, {},
                              &failure));
    EXPECT_TRUE(ended(failure));
    // Cleared so the check after MakeRowFileRows sees only that call's failure.
    failure.reset();
    // The callback copies all 700 pixels of a row into `work` and returns it. For this reason
    // workPixels is set to the image width below.
    const RowMake copy = [](int, const BgraPixel* row, Rgba* work) {
        for (int x = 0; x < 700; ++x)
            work[x] = Rgba{row[x].red, row[x].green, row[x].blue, row[x].alpha};
        return static_cast<const Rgba*>(work);
    };
    RowFileOutput output = WholeImageAt(*rows, 32);
    output.workPixels = 700;
    EXPECT_FALSE(MakeRowFileRows(
        *rows, output, {}, copy, [](int, const Rgba*) {}, &failure));
    EXPECT_TRUE(ended(failure));
    EXPECT_EQ(Describe(*failure), "file ends before its last row: it shrank while it was read");
}

// A write that fails for the output's sake is no read failure.
TEST(RowFile, AnUnwritableOutputIsNoReadFailure) {
    TempDir dir;
    const std::string in = dir.File("in.bmp");
    testing::WriteFileBytes(in, StoredFile(70, 30, 24));
    const auto rows = BmpRowFile::Open(in.c_str());
    ASSERT_TRUE(rows);
    std::optional<RowReadFailure> failure;
    // The output folder does not exist, so the write fails while the input reads fine, and
    // `failure` must stay empty.
    EXPECT_FALSE(WriteRowFile(*rows, dir.File("no-such-folder/out.bmp").c_str(),
                              WholeImageAt(*rows, 24), {}, {}, &failure));
    EXPECT_FALSE(failure);
}

}  // namespace
}  // namespace bmpfx
