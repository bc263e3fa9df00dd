// 16-bit files: default and bit-field masks, the channel scaling, the
// behaviour at the end of a cut file, and the 5-6-5 writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/format.h>

#include "bmp/stream_io.h"
#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::BmpFields;
using testing::BuildBmp;
using testing::Bytes;
using testing::Put16;
using testing::Put32;
using testing::ReadFileBytes;
using testing::TempDir;

// Builds a pixel in blue, green, red order with alpha 0, the alpha these tests expect a 16-bit
// read to give.
BgraPixel Rgb(int red, int green, int blue) {
    return BgraPixel{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
                     static_cast<std::uint8_t>(red), 0};
}

// Three 32-bit masks with no alpha mask.
Bytes Masks(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    Bytes out;
    for (std::uint32_t mask : {red, green, blue})
        Put32(out, mask);
    return out;
}

// A 16-bit file of `width` x `height` values, padded rows, bottom row first.
Bytes SixteenBitFile(int width, int height, const std::vector<std::uint16_t>& bottomUp,
                     Bytes masks = {}, std::size_t gap = 0) {
    BmpFields f;
    f.biWidth = width;
    f.biHeight = height;
    f.biBitCount = 16;
    // Compression is 3, bit fields, only when masks are given. Any gap bytes of 0x5A follow the
    // masks, before the pixels.
    f.biCompression = masks.empty() ? 0 : 3;
    f.afterHeaders = std::move(masks);
    f.afterHeaders.insert(f.afterHeaders.end(), gap, 0x5A);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            Put16(f.pixelData, bottomUp[y * width + x]);
        // A row of 2 * width bytes that is odd in width ends 2 bytes short of a multiple of 4. For
        // example, width 3 gives 6 bytes, and 0xA5A5 pads it to 8.
        if (width % 2 == 1) Put16(f.pixelData, 0xA5A5);
    }
    return BuildBmp(f);
}

// fmemopen opens the bytes as a read-only stream. The bytes are a by-value copy because fmemopen
// takes a non-const buffer.
ReadResult ReadMemory(Bitmap& b, Bytes bytes) {
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    if (stream == nullptr) return ReadResult::kCannotOpen;
    const ReadResult result = b.Read(stream);
    std::fclose(stream);
    return result;
}

TEST(SixteenBitReader, WithoutMasksChannelsAreFiveBitsScaledByEight) {
    struct Case {
        std::uint16_t value;
        BgraPixel expected;
    };
    // With no masks the fields are 5-5-5: red in 0x7C00, green in 0x03E0 and blue in 0x001F. Each
    // 5-bit value is multiplied by 8, so 31 gives 248. In 0x8421 the top bit falls outside every
    // field, and each field holds 1, giving 8.
    for (const Case c : {Case{0x7FFF, Rgb(248, 248, 248)}, Case{0x7C00, Rgb(248, 0, 0)},
                         Case{0x03E0, Rgb(0, 248, 0)}, Case{0x001F, Rgb(0, 0, 248)},
                         Case{0x8421, Rgb(8, 8, 8)}, Case{0x0000, Rgb(0, 0, 0)}}) {
        Bitmap b;
        ASSERT_EQ(ReadMemory(b, SixteenBitFile(1, 1, {c.value})), ReadResult::kOk);
        EXPECT_EQ(b.BitDepth(), 16);
        EXPECT_EQ(b.GetPixel(0, 0), c.expected) << std::hex << c.value;
    }
}

TEST(SixteenBitReader, BitFieldMasksChooseTheChannels) {
    struct Case {
        const char* what;
        Bytes masks;
        std::uint16_t value;
        BgraPixel expected;
    };
    const Bytes fiveSixFive = Masks(0xF800, 0x07E0, 0x001F);
    // A mask is shifted down until it is at most 31, and the field keeps those top bits. For
    // example, 0x07E0 shifts by 6, so 0x0020 gives 0. Full masks shift by 11, so 0x4000 gives 8 *
    // 8 = 64. One-bit 0x8000 shifts by 11 to 16, giving 128, while 0x0001 is moved up four places
    // to 16, also giving 128.
    const Case cases[] = {
        {"5-6-5 white", fiveSixFive, 0xFFFF, Rgb(248, 248, 248)},
        {"5-6-5 lowest green bit", fiveSixFive, 0x0020, Rgb(0, 0, 0)},
        {"5-6-5 green", fiveSixFive, 0x07E0, Rgb(0, 248, 0)},
        {"5-6-5 value 0x0821", fiveSixFive, 0x0821, Rgb(8, 0, 8)},
        {"high halves are ignored", Masks(0xABCD7C00, 0x123403E0, 0xFFFF001F), 0x7C00,
         Rgb(248, 0, 0)},
        {"full masks", Masks(0xFFFF, 0xFFFF, 0xFFFF), 0xFFFF, Rgb(248, 248, 248)},
        {"full masks, middle value", Masks(0xFFFF, 0xFFFF, 0xFFFF), 0x4000, Rgb(64, 64, 64)},
        {"empty masks", Masks(0, 0, 0), 0xFFFF, Rgb(0, 0, 0)},
        {"one-bit masks land on bit 4", Masks(0x8000, 0x0001, 0x0100), 0x8101, Rgb(128, 128, 128)},
        // A mask below 16 is moved up to reach 16 or more, its field with it.
        {"4-4-4-4 blue reaches 240", Masks(0x0F00, 0x00F0, 0x000F), 0x0FFF, Rgb(240, 240, 240)},
        {"4-4-4-4 blue, value 1", Masks(0x0F00, 0x00F0, 0x000F), 0x0001, Rgb(0, 0, 16)},
        {"2-bit field at the bottom", Masks(0x7C00, 0x03E0, 0x0003), 0x0003, Rgb(0, 0, 192)},
        {"mask of 16 is not moved", Masks(0x7C00, 0x03E0, 0x0010), 0x0010, Rgb(0, 0, 128)},
        {"5-bit mask at the bottom is not moved", Masks(0x7C00, 0x03E0, 0x001F), 0x001F,
         Rgb(0, 0, 248)},
        {"swapped masks", Masks(0x001F, 0x03E0, 0x7C00), 0x7C00, Rgb(0, 0, 248)},
    };
    for (const Case& c : cases) {
        Bitmap b;
        ASSERT_EQ(ReadMemory(b, SixteenBitFile(1, 1, {c.value}, c.masks)), ReadResult::kOk);
        EXPECT_EQ(b.GetPixel(0, 0), c.expected) << c.what;
    }
}

TEST(SixteenBitReader, RowsArePaddedAndTheGapIsSkipped) {
    // Values are listed bottom row first, while GetPixel's row 0 is the top. So values[0] appears
    // at (0, 1) and values[3] at (0, 0). 0x4210 holds 16 in every field, which reads as 128.
    const std::vector<std::uint16_t> values = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, 0x4210};
    for (std::size_t gap : {0, 3}) {
        for (bool bitFields : {false, true}) {
            Bitmap b;
            const Bytes masks = bitFields ? Masks(0x7C00, 0x03E0, 0x001F) : Bytes{};
            ASSERT_EQ(ReadMemory(b, SixteenBitFile(3, 2, values, masks, gap)), ReadResult::kOk);
            SCOPED_TRACE(::testing::Message() << "gap " << gap << ", bit fields " << bitFields);
            EXPECT_EQ(b.GetPixel(0, 1), Rgb(248, 0, 0));
            EXPECT_EQ(b.GetPixel(2, 1), Rgb(0, 0, 248));
            EXPECT_EQ(b.GetPixel(0, 0), Rgb(248, 248, 248));
            EXPECT_EQ(b.GetPixel(2, 0), Rgb(128, 128, 128));
        }
    }
}

// The section as the format reads it: each mask half, the gap, every value
// and every padding byte with a read of its own, from just after the headers.
std::vector<BgraPixel> ReferencePixels(Bytes file, int width, int height, bool bitFields,
                                       std::uint32_t gap) {
    // Every pixel is written by the loop below whatever the reads return, so the white starting
    // value never survives.
    std::vector<BgraPixel> pixels(static_cast<std::size_t>(width * height),
                                  BgraPixel{255, 255, 255, 0});
    std::FILE* s = fmemopen(file.data(), file.size(), "rb");
    // The masks, when present, start right after the headers.
    std::fseek(s, kHeadersSize, SEEK_SET);
    // The default 5-5-5 masks stored low byte first. Bit fields replace the low halves with the
    // file's bytes and discard the high halves.
    std::uint8_t masks[3][2] = {{0x00, 0x7C}, {0xE0, 0x03}, {0x1F, 0x00}};
    if (bitFields) {
        for (auto& mask : masks) {
            std::uint8_t high[2];
            ReadExactly(mask, 2, 1, s);
            ReadExactly(high, 2, 1, s);
        }
    }
    if (gap > 0) {
        std::vector<std::uint8_t> skipped(gap);
        ReadExactly(skipped.data(), gap, 1, s);
    }
    int shifts[3];
    std::uint32_t maskValues[3];
    for (int c = 0; c < 3; ++c) {
        maskValues[c] = masks[c][0] | (masks[c][1] << 8);
        shifts[c] = 0;
        // The shift count is the number of halvings that bring the mask to 31 or less. For
        // example, 0x7C00 takes 10, and 0x001F takes none.
        for (std::uint32_t m = maskValues[c]; m > 31; m >>= 1)
            ++shifts[c];
    }
    // `value` lives outside the loops, so a short read keeps the bytes the previous value left.
    // This is how the values past the end repeat the last one read.
    std::uint8_t value[2] = {0, 0};
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            ReadExactly(value, 2, 1, s);
            const std::uint32_t v = value[0] | (value[1] << 8);
            BgraPixel& p = pixels[static_cast<std::size_t>(y * width + x)];
            p.red = static_cast<std::uint8_t>(((v & maskValues[0]) >> shifts[0]) * 8);
            p.green = static_cast<std::uint8_t>(((v & maskValues[1]) >> shifts[1]) * 8);
            p.blue = static_cast<std::uint8_t>(((v & maskValues[2]) >> shifts[2]) * 8);
        }
        // Counts from the row's stored length up to the next multiple of 4. For example, width 3
        // starts at 6 and reads padding bytes 6 and 7.
        for (int pad = 2 * width; pad % 4 != 0; ++pad) {
            std::uint8_t byte;
            ReadExactly(&byte, 1, 1, s);
        }
    }
    std::fclose(s);
    return pixels;
}

TEST(SixteenBitReader, AFileCutAnywhereAfterTheHeadersMatchesReadingValueByValue) {
    // Every value distinct in both bytes, so a value cut after its first byte shows.
    std::vector<std::uint16_t> values;
    for (int i = 0; i < 12; ++i)
        values.push_back(static_cast<std::uint16_t>(0x1357 * (i + 1)));
    struct Case {
        int width;
        int height;
        bool bitFields;
        std::size_t gap;
    };
    for (const Case c : {Case{1, 5, false, 0}, Case{2, 3, false, 0}, Case{3, 2, true, 0},
                         Case{3, 3, true, 3}, Case{1, 4, false, 2}}) {
        // After shifting, these masks end at 30, 31 and 31, none below 16. The reference therefore
        // needs no upward move to match the reader.
        const Bytes masks = c.bitFields ? Masks(0x00F0, 0xFF03, 0x7C1F) : Bytes{};
        const Bytes whole = SixteenBitFile(
            c.width, c.height,
            std::vector<std::uint16_t>(values.begin(), values.begin() + c.width * c.height), masks,
            c.gap);
        // Every length from the end of the headers to the whole file must still read as kOk and
        // match the value-by-value reference.
        for (std::size_t cut = kHeadersSize; cut <= whole.size(); ++cut) {
            const Bytes bytes(whole.begin(), whole.begin() + static_cast<long>(cut));
            Bitmap b;
            ASSERT_EQ(ReadMemory(b, bytes), ReadResult::kOk);
            ASSERT_EQ(b.pixels, ReferencePixels(bytes, c.width, c.height, c.bitFields,
                                                static_cast<std::uint32_t>(c.gap)))
                << c.width << " x " << c.height << ", bit fields " << c.bitFields << ", gap "
                << c.gap << ", cut at " << cut;
        }
    }
}

TEST(SixteenBitReader, AfterTheEndEveryPixelRepeatsTheLastValue) {
    // Three values stored of six, the third cut after its low byte 0x1F.
    Bytes file = SixteenBitFile(2, 3, {0x7C00, 0x03E0, 0x7F1F, 0, 0, 0});
    // Two whole values take 4 bytes, and one more byte keeps the low byte 0x1F of the third.
    file.resize(kHeadersSize + 4 + 1);
    Bitmap b;
    ASSERT_EQ(ReadMemory(b, file), ReadResult::kOk);
    // In 0x031F red is 0, green is 0x0300 >> 5 = 24, giving 192, and blue is 31, giving 248. Every
    // pixel from the cut one onward reads this way.
    EXPECT_EQ(b.GetPixel(0, 2), Rgb(248, 0, 0));
    EXPECT_EQ(b.GetPixel(1, 2), Rgb(0, 248, 0));
    // 0x03E0 with its low byte replaced: 0x031F.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(b.GetPixel(x, y), Rgb(0, 192, 248)) << x << ", " << y;
}

class SixteenBitWriter : public ::testing::Test {
  protected:
    // Writes the bitmap to a file in the temp folder and returns the file's bytes.
    Bytes WriteBytes(Bitmap& b) {
        const std::string path = dir_.File("out.bmp");
        EXPECT_TRUE(b.WriteToFile(path.c_str()));
        return ReadFileBytes(path);
    }
    TempDir dir_;
};

TEST_F(SixteenBitWriter, OnePixelIsSeventyBytes) {
    Bitmap b;
    b.SetBitDepth(16);
    b.SetPixel(0, 0, BgraPixel{8, 4, 8, 77});  // blue 8, green 4, red 8
    Bytes expected = {'B', 'M'};
    // Written as file size 70, reserved 0, pixel offset 66, header size 40, width 1 and height 1.
    // These are followed by planes 1, depth 16, compression 3 for bit fields, image size 4, the
    // two resolutions and two zero colour counts.
    for (std::uint32_t field : {70, 0, 66, 40, 1, 1})
        Put32(expected, field);
    Put16(expected, 1);
    Put16(expected, 16);
    for (std::uint32_t field : {3, 4, 3780, 3780, 0, 0})
        Put32(expected, field);
    for (std::uint32_t mask : {0xF800, 0x07E0, 0x001F})
        Put32(expected, mask);
    // Blue 8 >> 3 = 1, green 4 >> 2 = 1 shifted to 0x20, and red 8 >> 3 = 1 shifted to 0x800
    // together make 0x0821. The 2-byte row is then padded to 4, and alpha is dropped.
    expected.insert(expected.end(), {0x21, 0x08, 0, 0});  // 0x0821 and its padding
    EXPECT_EQ(WriteBytes(b), expected);
}

TEST_F(SixteenBitWriter, ChannelsAreCutToFiveSixFive) {
    struct Case {
        BgraPixel pixel;
        std::uint16_t stored;
    };
    Bitmap b;
    b.SetBitDepth(16);
    b.SetSize(6, 1);
    // Each channel loses its low bits, so 7, 3 and 7 all become 0, and 255 becomes 31, 63 and 31.
    const Case cases[] = {{Rgb(8, 4, 8), 0x0821},   {Rgb(255, 255, 255), 0xFFFF},
                          {Rgb(7, 3, 7), 0x0000},   {Rgb(255, 0, 0), 0xF800},
                          {Rgb(0, 255, 0), 0x07E0}, {Rgb(0, 0, 255), 0x001F}};
    for (int x = 0; x < 6; ++x)
        b.SetPixel(x, 0, cases[x].pixel);
    const Bytes file = WriteBytes(b);
    // The 66 bytes of headers and masks are followed by six 2-byte values, and 12 bytes needs no
    // padding.
    ASSERT_EQ(file.size(), 66u + 12u);
    for (std::size_t x = 0; x < 6; ++x) {
        EXPECT_EQ(file[66 + 2 * x] | (file[67 + 2 * x] << 8), cases[x].stored) << x;
    }
}

// White is stored as 0xFFFF. Read back through the 5-6-5 masks, each channel ends as 31 * 8 = 248,
// and the alpha of 255 is not kept.
TEST_F(SixteenBitWriter, WhiteComesBackAsTwoHundredFortyEight) {
    Bitmap b;
    b.SetBitDepth(16);
    b.SetSize(3, 2);
    for (BgraPixel& p : b.pixels)
        p = BgraPixel{255, 255, 255, 255};
    Bitmap back;
    ASSERT_EQ(ReadMemory(back, WriteBytes(b)), ReadResult::kOk);
    EXPECT_EQ(back.Width(), 3);
    EXPECT_EQ(back.Height(), 2);
    for (const BgraPixel& p : back.pixels)
        EXPECT_EQ(p, Rgb(248, 248, 248));
}

}  // namespace
}  // namespace bmpfx
