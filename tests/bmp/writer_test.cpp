// Storing bitmaps: the headers at every depth, the 24- and 32-bit rows, round
// trips, and failures that must be reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::Bytes;
using testing::FileExists;
using testing::Put16;
using testing::Put32;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Assembles a little-endian field; for example, bytes 36 00 00 00 give 54.
std::uint32_t Field32(const Bytes& file, std::size_t offset) {
    return static_cast<std::uint32_t>(file[offset]) | (std::uint32_t{file[offset + 1]} << 8) |
           (std::uint32_t{file[offset + 2]} << 16) | (std::uint32_t{file[offset + 3]} << 24);
}

std::uint16_t Field16(const Bytes& file, std::size_t offset) {
    // The file's 'B', 'M' bytes assemble to 0x4D42 here.
    return static_cast<std::uint16_t>(file[offset] | (file[offset + 1] << 8));
}

Bitmap Sized(int width, int height, int depth) {
    Bitmap b;
    b.SetBitDepth(depth);
    b.SetSize(width, height);
    return b;
}

// Every pixel different, alpha included.
void FillPattern(Bitmap& b) {
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            b.SetPixel(
                x, y,
                BgraPixel{static_cast<std::uint8_t>(10 * x + y), static_cast<std::uint8_t>(200 - y),
                          static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x * y + 1)});
        }
    }
}

// A stream that takes `capacity` bytes and fails every write after them.
struct LimitedSink {
    std::size_t capacity;
    std::size_t written = 0;
};

std::FILE* OpenLimitedSink(LimitedSink& sink) {
    cookie_io_functions_t functions{};
    functions.write = [](void* cookie, const char*, std::size_t size) -> ssize_t {
        auto& s = *static_cast<LimitedSink*>(cookie);
        if (s.written + size > s.capacity) return -1;
        s.written += size;
        return static_cast<ssize_t>(size);
    };
    std::FILE* stream = fopencookie(&sink, "w", functions);
    // Without buffering, every write reaches the cookie at once, so a refused write fails inside
    // Write rather than later at fclose.
    if (stream != nullptr) std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

class WriterTest : public ::testing::Test {
  protected:
    // Every call writes the same out.bmp in the fixture's directory, overwriting the last file,
    // and returns its bytes.
    Bytes WriteBytes(Bitmap& b) {
        const std::string path = dir_.File("out.bmp");
        EXPECT_TRUE(b.WriteToFile(path.c_str()));
        return ReadFileBytes(path);
    }

    // Round-trips bytes through back.bmp so the public reader decodes exactly what the writer
    // produced.
    Bitmap ReadBack(const Bytes& bytes) {
        const std::string path = dir_.File("back.bmp");
        WriteFileBytes(path, bytes);
        Bitmap b;
        EXPECT_TRUE(b.ReadFromFile(path.c_str()));
        return b;
    }

    TempDir dir_;
};

TEST_F(WriterTest, HeadersAtEveryDepth) {
    struct Case {
        int width;
        int height;
        int depth;
        std::uint32_t sizeImage;
        std::uint32_t offBits;
        std::uint32_t fileSize;
        std::uint32_t compression;
    };
    // Rows pad to 4 bytes: 3 × 24 bits is 9 bytes, padded to 12, and two rows give 24. offBits
    // grows past 54 by the palette or masks: 8 bytes at 1 bit, 64 at 4 bits, 1024 at 8 bits, and
    // three 4-byte masks at 16 bits, where compression is 3.
    for (const Case c : {Case{1, 1, 24, 4, 54, 58, 0}, Case{3, 2, 24, 24, 54, 78, 0},
                         Case{2, 2, 32, 16, 54, 70, 0}, Case{1, 1, 1, 4, 62, 66, 0},
                         Case{5, 1, 8, 8, 1078, 1086, 0}, Case{3, 2, 16, 16, 66, 82, 3},
                         Case{9, 2, 4, 16, 118, 134, 0}}) {
        Bitmap b = Sized(c.width, c.height, c.depth);
        const Bytes file = WriteBytes(b);
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at " << c.depth);
        ASSERT_EQ(file.size(), c.fileSize);
        EXPECT_EQ(Field16(file, 0), 0x4D42);
        EXPECT_EQ(Field32(file, 2), c.fileSize);
        EXPECT_EQ(Field32(file, 6), 0u);  // both reserved fields
        EXPECT_EQ(Field32(file, 10), c.offBits);
        EXPECT_EQ(Field32(file, 14), 40u);
        EXPECT_EQ(Field32(file, 18), static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(Field32(file, 22), static_cast<std::uint32_t>(c.height));
        EXPECT_EQ(Field16(file, 26), 1);
        EXPECT_EQ(Field16(file, 28), c.depth);
        EXPECT_EQ(Field32(file, 30), c.compression);
        EXPECT_EQ(Field32(file, 34), c.sizeImage);
        EXPECT_EQ(Field32(file, 46), 0u);  // colours used
        EXPECT_EQ(Field32(file, 50), 0u);  // colours important
    }
}

TEST_F(WriterTest, OnePixelAtTwentyFourBitsIsFiftyEightBytes) {
    Bitmap b = Sized(1, 1, 24);
    b.SetPixel(0, 0, BgraPixel{1, 2, 3, 99});
    b.xPelsPerMeter = 2835;
    b.yPelsPerMeter = 5;
    // The bytes laid out are the file header (file size, reserved fields, pixel offset) and then
    // the 40-byte info header. The 2835 and 5 resolutions are stored as given, and the used and
    // important colour counts are 0.
    Bytes expected = {'B', 'M'};
    for (std::uint32_t field : {58, 0, 54, 40, 1, 1})
        Put32(expected, field);
    Put16(expected, 1);   // planes
    Put16(expected, 24);  // depth
    for (std::uint32_t field : {0, 4, 2835, 5, 0, 0})
        Put32(expected, field);
    // Alpha 99 is not stored at 24 bits; the 3 colour bytes get one zero pad byte.
    expected.insert(expected.end(), {1, 2, 3, 0});  // the pixel without alpha, padded
    EXPECT_EQ(WriteBytes(b), expected);
}

TEST_F(WriterTest, AnUnsetResolutionIsStoredAsNinetySixDotsPerInch) {
    Bitmap b = Sized(1, 1, 24);
    const Bytes file = WriteBytes(b);
    // 96 dots per inch is about 3779.5 dots per metre, stored as 3780. The bitmap's own fields
    // stay 0, so writing does not change them.
    EXPECT_EQ(Field32(file, 38), 3780u);
    EXPECT_EQ(Field32(file, 42), 3780u);
    EXPECT_EQ(b.xPelsPerMeter, 0);
    EXPECT_EQ(b.yPelsPerMeter, 0);
    b.yPelsPerMeter = -20;
    // Only 0 is replaced; a negative resolution is stored as its two's-complement bit pattern.
    EXPECT_EQ(Field32(WriteBytes(b), 42), static_cast<std::uint32_t>(-20));
}

TEST_F(WriterTest, TwentyFourBitRoundTripDropsAlphaAndZeroesPadding) {
    for (int width : {1, 2, 3, 4, 5}) {
        Bitmap b = Sized(width, 3, 24);
        FillPattern(b);
        b.xPelsPerMeter = 1234;
        b.yPelsPerMeter = 4321;
        const Bytes file = WriteBytes(b);
        // Row length rounded up to 4: width 1 gives 4, width 4 gives 12 with no padding, and width
        // 5 gives 16, with byte 15 as padding.
        const std::size_t rowBytes = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
        for (std::size_t row = 0; row < 3; ++row) {
            for (std::size_t k = 3 * static_cast<std::size_t>(width); k < rowBytes; ++k) {
                EXPECT_EQ(file[54 + row * rowBytes + k], 0) << "width " << width;
            }
        }
        const Bitmap back = ReadBack(file);
        ASSERT_EQ(back.Width(), width);
        ASSERT_EQ(back.Height(), 3);
        EXPECT_EQ(back.BitDepth(), 24);
        EXPECT_EQ(back.xPelsPerMeter, 1234);
        EXPECT_EQ(back.yPelsPerMeter, 4321);
        for (std::size_t i = 0; i < b.pixels.size(); ++i) {
            BgraPixel expected = b.pixels[i];
            expected.alpha = 0;
            EXPECT_EQ(back.pixels[i], expected) << "width " << width << ", pixel " << i;
        }
    }
}

TEST_F(WriterTest, ThirtyTwoBitRoundTripKeepsAlpha) {
    Bitmap b = Sized(3, 2, 32);
    FillPattern(b);
    const Bytes file = WriteBytes(b);
    // The bottom row comes first.
    EXPECT_EQ(file[54], b.GetPixel(0, 1).blue);
    EXPECT_EQ(file[57], b.GetPixel(0, 1).alpha);
    const Bitmap back = ReadBack(file);
    EXPECT_EQ(back.BitDepth(), 32);
    EXPECT_EQ(back.pixels, b.pixels);
}

TEST_F(WriterTest, AnUnopenablePathWritesNothing) {
    Bitmap b = Sized(2, 2, 8);
    // Emptying the palette lets the last check show that a failed write leaves the bitmap as it
    // was.
    b.palette.clear();
    EXPECT_FALSE(b.WriteToFile(dir_.File("missing/out.bmp").c_str()));
    // The directory itself cannot be opened as a file, so it fails like the missing subdirectory
    // and the null path.
    EXPECT_FALSE(b.WriteToFile(dir_.path().c_str()));
    EXPECT_FALSE(b.WriteToFile(nullptr));
    EXPECT_FALSE(FileExists(dir_.File("missing/out.bmp")));
    EXPECT_TRUE(b.palette.empty());  // the bitmap is unchanged
}

TEST_F(WriterTest, WriteFailuresAreReported) {
    Bitmap b = Sized(50, 40, 24);
    FillPattern(b);
    // 50 pixels × 3 bytes = 150, padded to 152 per row, times 40 rows, after the 54-byte headers.
    const std::size_t fileSize = 54 + 152 * 40;
    // Failing in the headers, in the first row, in the last row, and never.
    for (std::size_t capacity : {std::size_t{0}, std::size_t{60}, fileSize - 1, fileSize}) {
        LimitedSink sink{capacity};
        std::FILE* stream = OpenLimitedSink(sink);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(b.Write(stream), capacity == fileSize) << capacity;
        std::fclose(stream);
    }
    // A full device takes the bytes into the stream's buffer and fails at the close.
    if (FileExists("/dev/full")) {
        // The failure surfaces only when the buffered bytes are flushed, so WriteToFile must check
        // the close as well.
        EXPECT_FALSE(b.WriteToFile("/dev/full"));
    }
}

TEST_F(WriterTest, WritingToAStreamOpenForReadingFails) {
    const std::string path = dir_.File("readonly.bmp");
    WriteFileBytes(path, Bytes{1, 2, 3});
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    Bitmap b = Sized(1, 1, 24);
    // The stream was opened "rb", so its writes fail and Write must report false instead of
    // ignoring it.
    EXPECT_FALSE(b.Write(stream));
    std::fclose(stream);
    EXPECT_FALSE(b.Write(nullptr));
}

TEST_F(WriterTest, BitmapsThatCannotBeStoredAreRefusedBeforeTheFileIsTouched) {
    const std::string path = dir_.File("keep.bmp");
    WriteFileBytes(path, Bytes{7, 7, 7});
    Bitmap unsupported = Sized(2, 2, 24);
    // bitDepth and width are set directly, bypassing the setters, to make bitmaps the writer
    // cannot store.
    unsupported.bitDepth = 12;
    Bitmap inconsistent = Sized(2, 2, 24);
    inconsistent.width = 3;  // the grid holds 4 pixels, not 6
    for (Bitmap* b : {&unsupported, &inconsistent})
        EXPECT_FALSE(b->WriteToFile(path.c_str()));
    // The file's bytes are unchanged, so these bitmaps are refused before the path is opened or
    // truncated.
    EXPECT_EQ(ReadFileBytes(path), (Bytes{7, 7, 7}));
}

}  // namespace
}  // namespace bmpfx
