// 1-, 4- and 8-bit files: the palette section, the indexed rows and the
// nearest-colour search of the writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::BmpFields;
using testing::BuildBmp;
using testing::Bytes;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr BgraPixel kTransparentWhite{255, 255, 255, 0};

BgraPixel Rgb(int red, int green, int blue) {
    return BgraPixel{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
                     static_cast<std::uint8_t>(red), 0};
}

// Entry i of a palette as stored: blue i, green 2i, red 3i, fourth byte 100 + i.
BgraPixel StoredEntry(int i) {
    return BgraPixel{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                     static_cast<std::uint8_t>(3 * i), static_cast<std::uint8_t>(100 + i)};
}

Bytes PaletteBytes(int entries) {
    Bytes out;
    for (int i = 0; i < entries; ++i) {
        const BgraPixel p = StoredEntry(i);
        out.insert(out.end(), {p.blue, p.green, p.red, p.alpha});
    }
    return out;
}

class IndexedTest : public ::testing::Test {
  protected:
    ReadResult ReadBytes(Bitmap& b, const Bytes& bytes) {
        const std::string path = dir_.File("in.bmp");
        WriteFileBytes(path, bytes);
        return b.Read(path.c_str());
    }

    Bytes WriteBytes(Bitmap& b) {
        const std::string path = dir_.File("out.bmp");
        EXPECT_TRUE(b.WriteToFile(path.c_str()));
        return ReadFileBytes(path);
    }

    TempDir dir_;
};

// An 8-bit, 2 x 1 image with indices 1 and 200, after `afterHeaders`.
Bytes EightBitFile(Bytes afterHeaders, std::uint32_t biSize = 40) {
    BmpFields f;
    f.biWidth = 2;
    f.biBitCount = 8;
    f.biSize = biSize;
    f.afterHeaders = std::move(afterHeaders);
    f.pixelData = {1, 200, 0, 0};
    return BuildBmp(f);
}

TEST_F(IndexedTest, EntriesBeyondThoseStoredReadAsWhite) {
    Bitmap b;
    ASSERT_EQ(ReadBytes(b, EightBitFile(PaletteBytes(16))), ReadResult::kOk);  // bfOffBits 118
    EXPECT_EQ(b.BitDepth(), 8);
    ASSERT_EQ(b.palette.size(), 256u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(b.GetColor(i), StoredEntry(i)) << i;
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(b.GetColor(i), kTransparentWhite) << i;
    EXPECT_EQ(b.GetPixel(0, 0), StoredEntry(1));  // the fourth byte becomes alpha
    EXPECT_EQ(b.GetPixel(1, 0), kTransparentWhite);
}

TEST_F(IndexedTest, WithoutAStoredPaletteEveryPixelIsWhite) {
    Bitmap b;
    ASSERT_EQ(ReadBytes(b, EightBitFile({})), ReadResult::kOk);  // bfOffBits 54
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(b.GetColor(i), kTransparentWhite) << i;
    EXPECT_EQ(b.GetPixel(0, 0), kTransparentWhite);
    EXPECT_EQ(b.GetPixel(1, 0), kTransparentWhite);
}

TEST_F(IndexedTest, AFullPaletteIsFollowedByTheGap) {
    Bytes afterHeaders = PaletteBytes(256);
    afterHeaders.insert(afterHeaders.end(), 6, 0xAB);  // bfOffBits 1084
    Bitmap b;
    ASSERT_EQ(ReadBytes(b, EightBitFile(afterHeaders)), ReadResult::kOk);
    EXPECT_EQ(b.GetColor(255), StoredEntry(255));
    EXPECT_EQ(b.GetPixel(0, 0), StoredEntry(1));
    EXPECT_EQ(b.GetPixel(1, 0), StoredEntry(200));
}

TEST_F(IndexedTest, LongerInfoHeadersCarryThePaletteAfterThemselves) {
    for (std::uint32_t biSize : {52u, 56u, 108u, 124u}) {
        // The info header's extra bytes, 4 stored entries, then a 10-byte gap.
        Bytes afterHeaders(biSize - 40, 0xCD);
        const Bytes palette = PaletteBytes(4);
        afterHeaders.insert(afterHeaders.end(), palette.begin(), palette.end());
        BmpFields f;
        f.biSize = biSize;
        f.biWidth = 4;
        f.biBitCount = 4;
        f.afterHeaders = afterHeaders;
        f.bfOffBits = 14 + biSize + 16 * 4 + 10;  // a full 4-bit palette and the gap
        f.afterHeaders.resize(biSize - 40 + 16 * 4 + 10, 0xEE);
        f.pixelData = {0x03, 0x45, 0, 0};
        Bitmap b;
        ASSERT_EQ(ReadBytes(b, BuildBmp(f)), ReadResult::kOk) << biSize;
        SCOPED_TRACE(biSize);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(b.GetColor(i), StoredEntry(i));
        // bfOffBits leaves room for 18 entries, so all 16 are read: the 0xEE
        // filler becomes entries 4 to 15, and 10 bytes are skipped after them.
        EXPECT_EQ(b.GetColor(4), (BgraPixel{0xEE, 0xEE, 0xEE, 0xEE}));
        EXPECT_EQ(b.GetPixel(0, 0), StoredEntry(0));
        EXPECT_EQ(b.GetPixel(1, 0), StoredEntry(3));
        EXPECT_EQ(b.GetPixel(2, 0), (BgraPixel{0xEE, 0xEE, 0xEE, 0xEE}));
    }
}

TEST_F(IndexedTest, LongerInfoHeaderWithAShortPalette) {
    // A 108-byte header and 2 stored entries of a 1-bit image: no gap.
    BmpFields f;
    f.biSize = 108;
    f.biWidth = 2;
    f.biBitCount = 1;
    f.afterHeaders = Bytes(108 - 40, 0xCD);
    const Bytes palette = PaletteBytes(2);
    f.afterHeaders.insert(f.afterHeaders.end(), palette.begin(), palette.end());
    f.pixelData = {0x40, 0, 0, 0};  // pixel 0 index 0, pixel 1 index 1
    Bitmap b;
    ASSERT_EQ(ReadBytes(b, BuildBmp(f)), ReadResult::kOk);
    EXPECT_EQ(b.GetPixel(0, 0), StoredEntry(0));
    EXPECT_EQ(b.GetPixel(1, 0), StoredEntry(1));
}

TEST_F(IndexedTest, OtherInfoHeaderSizesReadThePaletteAtFiftyFour) {
    // The palette is taken from offset 54 even though the header claims 64 bytes.
    Bitmap b;
    ASSERT_EQ(ReadBytes(b, EightBitFile(PaletteBytes(4), 64)), ReadResult::kOk);
    EXPECT_EQ(b.GetColor(1), StoredEntry(1));
    EXPECT_EQ(b.GetPixel(0, 0), StoredEntry(1));
}

TEST_F(IndexedTest, APaletteCutByTheEndOfTheFileKeepsTheBytesThatArrived) {
    // 16 entries announced, 5 and a half present, no rows.
    Bytes bytes = EightBitFile(PaletteBytes(16));
    bytes.resize(54 + 5 * 4 + 2);
    Bitmap b;
    ASSERT_EQ(ReadBytes(b, bytes), ReadResult::kOk);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(b.GetColor(i), StoredEntry(i)) << i;
    // Entry 5: blue and green from the file, red and alpha from the default table.
    const BgraPixel defaultFive = Rgb(128, 0, 128);
    EXPECT_EQ(b.GetColor(5), (BgraPixel{StoredEntry(5).blue, StoredEntry(5).green, defaultFive.red,
                                        defaultFive.alpha}));
    EXPECT_EQ(b.GetColor(6), Rgb(0, 128, 128));  // default table
    EXPECT_EQ(b.GetColor(16), kTransparentWhite);
    EXPECT_EQ(b.GetPixel(0, 0), kTransparentWhite);  // no rows
}

TEST(IndexedRows, BitsAndNibblesRunFromTheMostSignificantEnd) {
    Bitmap b;
    b.SetBitDepth(4);
    b.SetSize(10, 1);
    const std::vector<std::uint8_t> nibbles = {0x12, 0x34, 0x56, 0x78, 0x9F, 0, 0, 0};
    ASSERT_TRUE(b.ReadRow4(nibbles, 0));
    const int expected4[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(b.GetPixel(x, 0), b.GetColor(expected4[x])) << x;

    b.SetBitDepth(1);
    // A 1-bit row of width 10 takes 4 bytes: pixel 0 is bit 7 of byte 0,
    // pixel 8 bit 7 of byte 1.
    const std::vector<std::uint8_t> bits = {0b10100000, 0b10000000, 0xFF, 0xFF};
    ASSERT_TRUE(b.ReadRow1(bits, 0));
    for (int x = 0; x < 10; ++x) {
        const bool white = x == 0 || x == 2 || x == 8;
        EXPECT_EQ(b.GetPixel(x, 0), white ? Rgb(255, 255, 255) : Rgb(0, 0, 0)) << x;
    }
}

TEST(IndexedRows, ShortBuffersAndRowsOutsideTheGridAreRefused) {
    Bitmap b;
    b.SetBitDepth(8);
    b.SetSize(9, 2);
    std::vector<std::uint8_t> row(12, 0x11);
    const std::span<const std::uint8_t> in(row);
    EXPECT_FALSE(b.ReadRow8(in.first(8), 0));
    EXPECT_FALSE(b.ReadRow4(in.first(4), 0));
    EXPECT_FALSE(b.ReadRow1(in.first(1), 0));
    EXPECT_FALSE(b.ReadRow8(in, 2));
    EXPECT_FALSE(b.ReadRow1(in, -1));
    EXPECT_FALSE(b.WriteRow8(std::span(row).first(8), 0));
    EXPECT_FALSE(b.WriteRow4(std::span(row).first(4), 0));
    EXPECT_FALSE(b.WriteRow1(std::span(row).first(1), 0));
    EXPECT_FALSE(b.WriteRow8(row, 2));
    for (const BgraPixel& p : b.pixels)
        EXPECT_EQ(p, kTransparentWhite);
    EXPECT_EQ(row, std::vector<std::uint8_t>(12, 0x11));
    // Exactly long enough.
    EXPECT_TRUE(b.ReadRow8(in.first(9), 1));
    EXPECT_TRUE(b.ReadRow4(in.first(5), 1));
    EXPECT_TRUE(b.ReadRow1(in.first(2), 1));
}

TEST(IndexedRows, EncodersPackIndicesAndLeaveThePaddingAlone) {
    Bitmap b;
    b.SetBitDepth(4);
    b.SetSize(3, 1);
    b.SetPixel(0, 0, b.GetColor(1));
    b.SetPixel(1, 0, b.GetColor(10));
    b.SetPixel(2, 0, b.GetColor(15));
    std::vector<std::uint8_t> row(4, 0);
    ASSERT_TRUE(b.WriteRow4(row, 0));
    EXPECT_EQ(row, (std::vector<std::uint8_t>{0x1A, 0xF0, 0, 0}));

    b.SetBitDepth(1);
    b.SetSize(10, 1);  // all white: index 1
    b.SetPixel(1, 0, Rgb(0, 0, 0));
    std::fill(row.begin(), row.end(), 0x77);
    ASSERT_TRUE(b.WriteRow1(row, 0));
    EXPECT_EQ(row, (std::vector<std::uint8_t>{0b10111111, 0b11000000, 0x77, 0x77}));
}

TEST(NearestPaletteIndex, DefaultPalettesAndTies) {
    struct Case {
        int depth;
        BgraPixel pixel;
        int index;
    };
    for (const Case c :
         {Case{8, Rgb(255, 0, 0), 249}, Case{4, Rgb(255, 0, 0), 9}, Case{1, Rgb(255, 0, 0), 0},
          Case{1, Rgb(200, 200, 200), 1}, Case{8, Rgb(192, 192, 192), 7},
          Case{8, Rgb(255, 255, 255), 255}, Case{4, Rgb(0, 0, 0), 0}}) {
        Bitmap b;
        b.SetBitDepth(c.depth);
        EXPECT_EQ(b.NearestPaletteIndex(c.pixel), c.index) << c.depth;
    }
    // Exactly between entries 0 and 1, and between two equal entries: the lower index.
    Bitmap b;
    b.SetBitDepth(4);
    b.SetColor(0, Rgb(0, 0, 0));
    b.SetColor(1, Rgb(10, 0, 0));
    b.SetColor(2, Rgb(10, 0, 0));
    EXPECT_EQ(b.NearestPaletteIndex(Rgb(5, 0, 0)), 0);
    EXPECT_EQ(b.NearestPaletteIndex(Rgb(9, 0, 0)), 1);
    // Alpha is ignored.
    EXPECT_EQ(b.NearestPaletteIndex(BgraPixel{0, 0, 10, 255}), 1);
    // A tie on the corner of a block of colours, between an entry inside the
    // block and one outside it: the writer's search must keep the lower index.
    Bitmap corner;
    corner.SetBitDepth(8);
    std::fill(corner.palette.begin(), corner.palette.end(), Rgb(255, 255, 255));
    corner.SetColor(0, Rgb(8, 8, 8));
    corner.SetColor(1, Rgb(24, 24, 24));
    EXPECT_EQ(corner.NearestPaletteIndex(Rgb(16, 16, 16)), 0);
    std::vector<std::uint8_t> row(4, 0);
    corner.SetPixel(0, 0, Rgb(16, 16, 16));
    ASSERT_TRUE(corner.WriteRow8(row, 0));
    EXPECT_EQ(row[0], 0);
    // Without a palette every index reads white, and the first of them wins.
    Bitmap deep;
    EXPECT_EQ(deep.NearestPaletteIndex(Rgb(3, 4, 5)), 0);
}

// The search as the format defines it: every index below NumberOfColors, the
// first strictly smaller distance kept.
int ReferenceNearest(const Bitmap& b, BgraPixel p) {
    int best = 999999;
    int result = 0;
    for (int i = 0; i < b.NumberOfColors(); ++i) {
        const BgraPixel c = b.GetColor(i);
        const int d = (c.blue - p.blue) * (c.blue - p.blue) +
                      (c.green - p.green) * (c.green - p.green) + (c.red - p.red) * (c.red - p.red);
        if (d < best) {
            best = d;
            result = i;
        }
        if (best == 0) break;
    }
    return result;
}

TEST_F(IndexedTest, WrittenIndicesMatchTheReferenceSearchOnRandomPalettes) {
    std::mt19937 random(20240611);
    const auto channel = [&] { return static_cast<std::uint8_t>(random() % 256); };
    for (int depth : {1, 4, 8}) {
        for (int trial = 0; trial < 4; ++trial) {
            Bitmap b;
            b.SetBitDepth(depth);
            b.SetSize(37, 23);
            // Few distinct levels make ties and exact matches common; a
            // shortened palette brings in the white entries past its end.
            const int levels = trial % 2 == 0 ? 256 : 4;
            const auto level = [&] {
                return static_cast<std::uint8_t>(channel() % levels * (255 / (levels - 1)));
            };
            for (BgraPixel& c : b.palette)
                c = BgraPixel{level(), level(), level(), channel()};
            if (trial == 3) b.palette.resize(b.palette.size() / 2);
            for (BgraPixel& p : b.pixels)
                p = BgraPixel{level(), level(), level(), channel()};

            const Bytes file = WriteBytes(b);
            const std::size_t rowBytes = (37 * static_cast<std::size_t>(depth) + 31) / 32 * 4;
            const std::size_t offBits = 54 + (std::size_t{4} << depth);
            ASSERT_EQ(file.size(), offBits + 23 * rowBytes);
            for (int y = 0; y < 23; ++y) {
                const std::uint8_t* row = file.data() + offBits + (22 - y) * rowBytes;
                for (int x = 0; x < 37; ++x) {
                    const int perByte = 8 / depth;
                    const int shift = 8 - depth - (x % perByte) * depth;
                    const int stored = (row[x / perByte] >> shift) & ((1 << depth) - 1);
                    ASSERT_EQ(stored, ReferenceNearest(b, b.GetPixel(x, y)))
                        << depth << " bits, trial " << trial << ", pixel " << x << ", " << y;
                }
            }
        }
    }
}

TEST(IndexedRows, EncodedIndicesMatchTheReferenceSearchForManyColours) {
    std::mt19937 random(77);
    const auto channel = [&] { return static_cast<std::uint8_t>(random() % 256); };
    struct Case {
        const char* what;
        int depth;
        int spread;      // palette channels drawn from base .. base + spread - 1
        bool shortened;  // half the palette missing: white past its end
    };
    for (const Case c : {Case{"default 8-bit", 8, 0, false}, Case{"default 4-bit", 4, 0, false},
                         Case{"default 1-bit", 1, 0, false}, Case{"random", 8, 256, false},
                         Case{"clustered", 8, 12, false}, Case{"coarse, ties", 8, 3, false},
                         Case{"shortened", 8, 256, true}, Case{"shortened 4-bit", 4, 40, true}}) {
        constexpr int kWidth = 1 << 15;
        Bitmap b;
        b.SetBitDepth(c.depth);
        b.SetSize(kWidth, 1);
        if (c.spread > 0) {
            const int base = channel() % (257 - c.spread);
            const auto level = [&] {
                return static_cast<std::uint8_t>(base + static_cast<int>(random() % c.spread));
            };
            for (BgraPixel& e : b.palette)
                e = BgraPixel{level(), level(), level(), 0};
        }
        if (c.shortened) b.palette.resize(b.palette.size() / 2);
        for (BgraPixel& p : b.pixels)
            p = BgraPixel{channel(), channel(), channel(), channel()};

        // One index per byte at every depth: the packing is tested on its own.
        std::vector<std::uint8_t> row(kWidth);
        ASSERT_TRUE(b.WriteRow8(row, 0));
        std::vector<std::uint8_t> expected(kWidth);
        for (int x = 0; x < kWidth; ++x) {
            expected[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(
                ReferenceNearest(b, b.pixels[static_cast<std::size_t>(x)]));
        }
        EXPECT_EQ(row, expected) << c.what;
    }
}

TEST_F(IndexedTest, WritingStoresTheWholePaletteWithItsFourthBytes) {
    for (int depth : {1, 4, 8}) {
        Bitmap b;
        b.SetBitDepth(depth);
        b.SetSize(3, 2);
        for (int i = 0; i < b.NumberOfColors(); ++i)
            b.SetColor(i, StoredEntry(i));
        for (int i = 0; i < 6; ++i)
            b.pixels[static_cast<std::size_t>(i)] = b.GetColor(i % 2);
        const Bytes file = WriteBytes(b);
        const std::size_t entries = std::size_t{1} << depth;
        const Bytes expected = PaletteBytes(static_cast<int>(entries));
        EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 54 + 4 * static_cast<long>(entries)),
                  expected)
            << depth;

        // Read back: the same palette, and each pixel its entry, fourth byte included.
        Bitmap back;
        ASSERT_EQ(ReadBytes(back, file), ReadResult::kOk);
        EXPECT_EQ(back.BitDepth(), depth);
        EXPECT_EQ(back.palette, b.palette) << depth;
        EXPECT_EQ(back.pixels, b.pixels) << depth;
    }
}

TEST_F(IndexedTest, WritingWithoutAPaletteCreatesTheDefaultOne) {
    Bitmap b;
    b.SetBitDepth(8);
    b.SetSize(1, 1);
    b.SetPixel(0, 0, Rgb(250, 5, 5));
    b.palette.clear();
    const Bytes file = WriteBytes(b);
    ASSERT_EQ(b.palette.size(), 256u);
    EXPECT_EQ(b.GetColor(249), Rgb(255, 0, 0));
    EXPECT_EQ(Bytes(file.begin() + 54 + 4 * 9, file.begin() + 54 + 4 * 10),
              (Bytes{240, 202, 166, 0}));  // entry 9 of the default table
    EXPECT_EQ(file[1078], 249);
}

}  // namespace
}  // namespace bmpfx
