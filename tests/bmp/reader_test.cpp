// Loading BMP files: the header checks and their three outcomes, gaps, cut
// files, and the 24- and 32-bit rows; refused headers and cut files through
// the strict and the wide reader side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/format.h>
#include <bmpfx/bmp/wide_reader.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::BmpFields;
using testing::BuildBmp;
using testing::Bytes;
using testing::Put32;
using testing::TempDir;
using testing::WriteFileBytes;

// The fill for pixels no row reached and the single pixel of a reset image: white with alpha 0, in
// blue, green, red, alpha order.
constexpr BgraPixel kTransparentWhite{255, 255, 255, 0};

// An ordinary 1 x 1, 24-bit file with the fields `edit` changes.
template <typename Edit>
Bytes Bmp(Edit edit) {
    BmpFields fields;
    edit(fields);
    return BuildBmp(fields);
}

// A loaded image that a failed read must either keep or reset.
Bitmap LoadedFiveByFive() {
    // Every field differs from what a reset or a read gives (8 bits, 5 x 5, pixels 10/20/30/40,
    // entry 3 changed, resolution 1111 x 2222), so each check shows whether a read kept, reset or
    // replaced it.
    Bitmap b;
    b.SetBitDepth(8);
    b.SetSize(5, 5);
    for (BgraPixel& p : b.pixels)
        p = BgraPixel{10, 20, 30, 40};
    b.SetColor(3, BgraPixel{1, 2, 3, 4});
    b.xPelsPerMeter = 1111;
    b.yPelsPerMeter = 2222;
    return b;
}

// Rows as stored: bottom row first, three bytes per pixel (b, g, r), padded.
Bytes Rows24(int width, const std::vector<std::vector<BgraPixel>>& topDown) {
    Bytes out;
    for (auto row = topDown.rbegin(); row != topDown.rend(); ++row) {
        for (int x = 0; x < width; ++x) {
            const BgraPixel& p = (*row)[static_cast<std::size_t>(x)];
            out.insert(out.end(), {p.blue, p.green, p.red});
        }
        // Pads each row to a multiple of 4 bytes with 0xEE: width 1 takes one filler byte, width 2
        // two, width 3 three.
        for (int pad = 3 * width; pad % 4 != 0; ++pad)
            out.push_back(0xEE);
    }
    return out;
}

class ReaderTest : public ::testing::Test {
  protected:
    ReadResult ReadBytes(Bitmap& b, const Bytes& bytes) {
        const std::string path = dir_.File("in.bmp");
        WriteFileBytes(path, bytes);
        return b.Read(path.c_str());
    }

    // As ReadBytes, through a memory stream (an empty file through a path).
    ReadResult ReadMemory(Bitmap& b, Bytes& bytes) {
        // An empty buffer takes the file path, so fmemopen is only ever given a nonzero size.
        if (bytes.empty()) return ReadBytes(b, bytes);
        std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
        // A failed fmemopen is reported as kCannotOpen, the result an unopenable path gives.
        if (stream == nullptr) return ReadResult::kCannotOpen;
        const ReadResult result = b.Read(stream);
        // The stream stays the caller's: it is closed here, after Read returns.
        std::fclose(stream);
        return result;
    }

    // The state a refused read leaves: 1 x 1 at 1 bit, one transparent white pixel and a two-entry
    // palette of black and white, both with alpha 0.
    static void ExpectReset(const Bitmap& b) {
        EXPECT_EQ(b.Width(), 1);
        EXPECT_EQ(b.Height(), 1);
        EXPECT_EQ(b.BitDepth(), 1);
        EXPECT_EQ(b.GetPixel(0, 0), kTransparentWhite);
        ASSERT_EQ(b.palette.size(), 2u);
        EXPECT_EQ(b.GetColor(0), (BgraPixel{0, 0, 0, 0}));
        EXPECT_EQ(b.GetColor(1), (BgraPixel{255, 255, 255, 0}));
    }

    TempDir dir_;
};

// A missing file, a folder (it opens on some systems but gives no bytes) and
// no path at all: both readers refuse them and reset the image; the strict
// reader keeps the resolution.
TEST_F(ReaderTest, UnopenablePathsAreRefusedByBothReaders) {
    const std::string missing = dir_.File("missing.bmp");
    // A missing folder, a missing file inside the temp dir, the temp dir itself and a null path.
    for (const char* path : {"/nonexistent/folder/in.bmp", missing.c_str(), dir_.path().c_str(),
                             static_cast<const char*>(nullptr)}) {
        const std::string what = path != nullptr ? path : "no path";
        Bitmap b = LoadedFiveByFive();
        EXPECT_EQ(b.Read(path), ReadResult::kCannotOpen) << what;
        ExpectReset(b);
        // With no header read, the strict reader resets the image but the resolution stays 1111 x
        // 2222.
        EXPECT_EQ(b.xPelsPerMeter, 1111) << what;
        EXPECT_EQ(b.yPelsPerMeter, 2222) << what;

        Bitmap c = LoadedFiveByFive();
        // ReadFromFile reports the same refusal as false and also resets the image.
        EXPECT_FALSE(c.ReadFromFile(path)) << what;
        ExpectReset(c);

        Bitmap fresh;
        EXPECT_EQ(fresh.Read(path), ReadResult::kCannotOpen) << what;

        Bitmap wide;
        wide.SetSize(2, 2);
        // The wide reader takes a path too, and resets a 2 x 2 image to width 1.
        EXPECT_EQ(ReadBmpFile(path, wide).result, ReadResult::kCannotOpen) << what;
        EXPECT_EQ(wide.Width(), 1) << what;
    }
}

TEST_F(ReaderTest, AWrongSignatureLeavesTheBitmapExactlyAsItWasInBothReaders) {
    const Bitmap expected = LoadedFiveByFive();
    // Two 4- and 2-byte inputs, one with the two signature bytes reversed, and a full file whose
    // bfType differs from 19778 in its low byte: each gives kNotBmp, so a wrong signature outranks
    // a file too short for the headers.
    for (const Bytes& bytes :
         {Bytes{'P', 'K', 3, 4}, Bytes{'M', 'B'}, Bmp([](BmpFields& f) { f.bfType = 0x4D43; })}) {
        Bitmap strict = LoadedFiveByFive();
        EXPECT_EQ(ReadBytes(strict, bytes), ReadResult::kNotBmp);
        Bitmap wide = LoadedFiveByFive();
        EXPECT_EQ(ReadBmp(bytes, wide).result, ReadResult::kNotBmp);
        // Neither reader touches the image on kNotBmp: depth, size, pixels, palette and resolution
        // all stay those of LoadedFiveByFive.
        for (const Bitmap* b : {&strict, &wide}) {
            EXPECT_EQ(b->BitDepth(), 8);
            EXPECT_EQ(b->Width(), 5);
            EXPECT_EQ(b->Height(), 5);
            EXPECT_EQ(b->pixels, expected.pixels);
            EXPECT_EQ(b->palette, expected.palette);
            EXPECT_EQ(b->xPelsPerMeter, 1111);
            EXPECT_EQ(b->yPelsPerMeter, 2222);
        }
    }
}

// Every header the strict reader refuses, with what the wide reader makes of
// it. A refusal by either resets the image to 1 x 1 at 1 bit per pixel; the
// strict reader keeps the resolution the file gives, and the wide reader
// leaves the image exactly as the strict one does.
TEST_F(ReaderTest, RefusedHeadersThroughBothReaders) {
    struct Case {
        const char* what;
        Bytes file;
        ReadResult strict;
        ReadResult wide;
        const char* wideReason;  // empty when the wide reader reads the file
    };
    // A 1 x 1, 24-bit file at 5000 x -7 pixels per metre, with the edit made.
    const auto with = [](auto edit) {
        BmpFields f;
        // A resolution unlike both the BmpFields default and LoadedFiveByFive, negative in y,
        // shows whether a refused read copied the file's resolution.
        f.biXPelsPerMeter = 5000;
        f.biYPelsPerMeter = -7;
        // The same 64 pixel bytes follow every header, whatever shape it declares.
        f.pixelData.assign(64, 0x55);
        edit(f);
        return BuildBmp(f);
    };
    const auto shape = [&](std::uint32_t compression, std::uint16_t depth, std::int32_t width,
                           std::int32_t height) {
        return with([=](BmpFields& f) {
            f.biCompression = compression;
            f.biBitCount = depth;
            f.biWidth = width;
            f.biHeight = height;
        });
    };
    const ReadResult ok = ReadResult::kOk;
    const ReadResult compression = ReadResult::kUnsupportedCompression;
    const ReadResult depth = ReadResult::kUnsupportedDepth;
    const ReadResult dimensions = ReadResult::kBadDimensions;
    const ReadResult tooLarge = ReadResult::kTooLarge;
    const char* const belowOne = "width or height below 1";
    // The strict reader refuses every case; the wide one also reads run lengths at 8 and 4 bits,
    // bit fields at 32 bits with contiguous masks, 2 bits per pixel and a top-down file. The limit
    // is 268435456 pixels (16384 x 16384); a top-down file over it gets kBadDimensions from the
    // strict reader and kTooLarge from the wide one.
    const Case cases[] = {
        {"run-length 8", shape(1, 8, 1, 1), compression, ok, ""},
        {"run-length 4", shape(2, 4, 1, 1), compression, ok, ""},
        {"JPEG", shape(4, 24, 1, 1), compression, compression,
         "embedded JPEG image is not supported"},
        {"PNG", shape(5, 24, 1, 1), compression, compression,
         "embedded PNG image is not supported"},
        {"OS/2 Huffman", with([](BmpFields& f) {
             // A 64-byte info header at 1 bit with compression 3, which the wide reader names OS/2
             // Huffman rather than bit fields.
             f.biSize = 64;
             f.biBitCount = 1;
             f.biCompression = 3;
             // 24 bytes for the header beyond 40, then 8 for a two-entry palette.
             f.afterHeaders.assign(24 + 8, 0);
         }),
         compression, compression, "OS/2 Huffman compression is not supported"},
        {"unknown compression", shape(7, 24, 1, 1), compression, compression,
         "unknown compression 7"},
        {"RLE8 at 4 bits", shape(1, 4, 1, 1), compression, compression,
         "compression RLE8 does not fit 4 bits per pixel"},
        {"bit fields at 24", shape(3, 24, 1, 1), compression, compression,
         "compression bit fields does not fit 24 bits per pixel"},
        {"bit fields at 32", with([](BmpFields& f) {
             f.biCompression = 3;
             f.biBitCount = 32;
             // Three contiguous masks follow the 40-byte header, one 32-bit value each.
             for (const std::uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu})
                 Put32(f.afterHeaders, mask);
         }),
         compression, ok, ""},
        {"bit fields at 32, masks with a hole", with([](BmpFields& f) {
             f.biCompression = 3;
             f.biBitCount = 32;
             // The middle mask 0xF0F0 has clear bits between its set bits, so the wide reader
             // refuses it with kBadBitFields.
             for (const std::uint32_t mask : {0xFF0000u, 0xF0F0u, 0xFFu})
                 Put32(f.afterHeaders, mask);
         }),
         compression, ReadResult::kBadBitFields, "bit-field masks are not contiguous"},
        {"depth 0", shape(0, 0, 1, 1), depth, depth, "unsupported bit depth (0 bits per pixel)"},
        {"depth 2", shape(0, 2, 1, 1), depth, ok, ""},
        {"depth 15", shape(0, 15, 1, 1), depth, depth, "unsupported bit depth (15 bits per pixel)"},
        {"depth 64", shape(0, 64, 1, 1), depth, depth, "unsupported bit depth (64 bits per pixel)"},
        {"width 0", shape(0, 24, 0, 1), dimensions, dimensions, belowOne},
        {"height 0", shape(0, 24, 1, 0), dimensions, dimensions, belowOne},
        {"negative width", shape(0, 24, -1, 1), dimensions, dimensions, belowOne},
        {"top-down", shape(0, 24, 10, -10), dimensions, ok, ""},
        {"top-down run lengths", shape(1, 8, 1, -1), compression, ReadResult::kTopDownRunLength,
         "run-length data in a top-down file"},
        {"over the pixel limit", shape(0, 24, 1 << 14, (1 << 14) + 1), tooLarge, tooLarge,
         "16384 x 16385 is 268451840 pixels, more than the limit of 268435456"},
        {"top-down over the pixel limit", shape(0, 24, 1 << 15, -(1 << 14) - 1), dimensions,
         tooLarge, "32768 x 16385 is 536903680 pixels, more than the limit of 268435456"},
        {"huge", shape(0, 32, INT32_MAX, INT32_MAX), tooLarge, tooLarge,
         "2147483647 x 2147483647 is 4611686014132420609 pixels, more than the limit of "
         "268435456"},
        {"huge at 1 bit", shape(0, 1, 1, INT32_MAX), tooLarge, tooLarge,
         "1 x 2147483647 is 2147483647 pixels, more than the limit of 268435456"},
        {"huge at 16 bits", shape(3, 16, 1 << 20, 1 << 20), tooLarge, tooLarge,
         "1048576 x 1048576 is 1099511627776 pixels, more than the limit of 268435456"},
        {"a short header", Bytes{'B', 'M', 0, 0}, ReadResult::kTruncatedHeader,
         ReadResult::kTruncatedHeader, "file ends inside the headers"},
    };
    for (const Case& c : cases) {
        // Only the 4-byte case ends inside the headers; with them whole, the strict reader takes
        // the file's resolution even though it refuses the rest.
        const bool headersComplete = c.file.size() >= kHeadersSize;
        Bitmap strict = LoadedFiveByFive();
        EXPECT_EQ(ReadBytes(strict, c.file), c.strict) << c.what;
        ExpectReset(strict);
        EXPECT_EQ(strict.xPelsPerMeter, headersComplete ? 5000 : 1111) << c.what;
        EXPECT_EQ(strict.yPelsPerMeter, headersComplete ? -7 : 2222) << c.what;

        Bitmap wide = LoadedFiveByFive();
        const BmpReadReport r = ReadBmp(c.file, wide);
        EXPECT_EQ(r.result, c.wide) << c.what;
        EXPECT_EQ(DescribeRefusal(r), c.wideReason) << c.what;
        // strictReaderAccepts is false for every case, including those the wide reader reads.
        EXPECT_FALSE(r.strictReaderAccepts) << c.what;
        // Where the wide reader reads the file its image is not compared, as the strict one has
        // refused it.
        if (c.wide == ReadResult::kOk) continue;
        // On refusal the wide reader must leave the image exactly as the strict one does.
        EXPECT_EQ(wide.BitDepth(), strict.BitDepth()) << c.what;
        EXPECT_EQ(wide.pixels, strict.pixels) << c.what;
        EXPECT_EQ(wide.palette, strict.palette) << c.what;
        EXPECT_EQ(wide.xPelsPerMeter, strict.xPelsPerMeter) << c.what;
        EXPECT_EQ(wide.yPelsPerMeter, strict.yPelsPerMeter) << c.what;
    }
}

// Files the strict reader takes, cut at every byte, through both readers.
// Cut inside the headers, both refuse, reset the image and keep its
// resolution; with the headers whole, both load what arrived (complete headers
// and no rows give the fill), agree on every pixel, palette entry, depth
// and resolution, and the wide reader reports the damage.
TEST_F(ReaderTest, FilesCutAtEveryByteThroughBothReaders) {
    // Five layouts: 1 x 1 at 24 bits; 2 x 2 at 8 bits with 256 entries and a gap; 3 x 2 at 16 bits
    // with three 4-bit masks; a 108-byte header at 4 bits with 16 entries; 2 x 2 at 32 bits with a
    // gap.
    BmpFields truecolour;
    truecolour.pixelData = {1, 2, 3, 0};
    BmpFields indexed;
    indexed.biWidth = 2;
    indexed.biHeight = 2;
    indexed.biBitCount = 8;
    for (int i = 0; i < 256; ++i)
        Put32(indexed.afterHeaders, 0x010203u * static_cast<std::uint32_t>(i));
    // The 1024 palette bytes, then 4 bytes of 0x11 before the rows.
    indexed.afterHeaders.resize(1024 + 4, 0x11);  // and a gap
    indexed.pixelData = {1, 2, 0, 0, 3, 4, 0, 0};
    BmpFields sixteen;
    sixteen.biWidth = 3;
    sixteen.biHeight = 2;
    sixteen.biBitCount = 16;
    sixteen.biCompression = 3;
    for (const std::uint32_t mask : {0xF00u, 0xF0u, 0xFu})
        Put32(sixteen.afterHeaders, mask);
    // Each row is 3 values of 2 bytes padded to 8, so 16 bytes hold both rows.
    sixteen.pixelData = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    BmpFields longHeader;
    longHeader.biSize = 108;
    longHeader.biWidth = 3;
    longHeader.biBitCount = 4;
    // 68 bytes fill the info header out to 108 before the palette.
    longHeader.afterHeaders.assign(68, 0x22);
    for (int i = 0; i < 16; ++i)
        Put32(longHeader.afterHeaders, 0x0F0E0Du * static_cast<std::uint32_t>(i));
    // Three 4-bit indices, 1, 2 and 3, in 2 bytes padded to 4.
    longHeader.pixelData = {0x12, 0x30, 0, 0};
    BmpFields alphaBytes;
    alphaBytes.biWidth = 2;
    alphaBytes.biHeight = 2;
    alphaBytes.biBitCount = 32;
    // 54 + 4: the four bytes of 9 lie between the headers and the rows.
    alphaBytes.bfOffBits = 58;
    alphaBytes.afterHeaders = {9, 9, 9, 9};
    alphaBytes.pixelData = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    for (const BmpFields& fields : {truecolour, indexed, sixteen, longHeader, alphaBytes}) {
        const Bytes file = BuildBmp(fields);
        // The pixel data ends the file, so this is the offset where the rows begin.
        const std::size_t pixelsAt = file.size() - fields.pixelData.size();
        // Every cut from 0 bytes to the whole file, both ends included.
        for (std::size_t keep = 0; keep <= file.size(); ++keep) {
            const std::string where =
                std::to_string(fields.biBitCount) + " bits, cut at " + std::to_string(keep);
            Bytes cut(file.begin(), file.begin() + static_cast<long>(keep));
            Bitmap strict = LoadedFiveByFive();
            const ReadResult expected = ReadMemory(strict, cut);
            // Any cut before the headers end, even one inside the two signature bytes, gives
            // kTruncatedHeader and keeps the earlier resolution.
            if (keep < kHeadersSize) {
                EXPECT_EQ(expected, ReadResult::kTruncatedHeader) << where;
                ExpectReset(strict);
                EXPECT_EQ(strict.xPelsPerMeter, 1111) << where;
                EXPECT_EQ(strict.yPelsPerMeter, 2222) << where;
            } else {
                // With the headers whole every cut is read, whether it ends in the palette, the
                // gap, the masks or the rows.
                ASSERT_EQ(expected, ReadResult::kOk) << where;
            }
            // Cut exactly where the rows start: headers, palette and gap are whole.
            if (keep == pixelsAt) {
                // No rows: white, but at 16 bits every pixel repeats the last
                // value read, none yet.
                const BgraPixel fill =
                    fields.biBitCount == 16 ? BgraPixel{0, 0, 0, 0} : kTransparentWhite;
                for (const BgraPixel& p : strict.pixels)
                    EXPECT_EQ(p, fill) << where;
            }

            Bitmap wide = LoadedFiveByFive();
            const BmpReadReport r = ReadBmp(cut, wide);
            // The wide reader must return the strict result for every cut and leave the same
            // image.
            ASSERT_EQ(r.result, expected) << where;
            EXPECT_EQ(r.strictReaderAccepts, expected == ReadResult::kOk) << where;
            // Damaged only for an accepted file shorter than the whole; a full file or a refused
            // one is not.
            EXPECT_EQ(r.Damaged(), expected == ReadResult::kOk && keep < file.size()) << where;
            EXPECT_EQ(wide.BitDepth(), strict.BitDepth()) << where;
            EXPECT_EQ(wide.pixels, strict.pixels) << where;
            EXPECT_EQ(wide.palette, strict.palette) << where;
            EXPECT_EQ(wide.xPelsPerMeter, strict.xPelsPerMeter) << where;
            EXPECT_EQ(wide.yPelsPerMeter, strict.yPelsPerMeter) << where;
        }
    }
}

TEST_F(ReaderTest, FieldsTheReaderDoesNotNeedAreIgnored) {
    // A 1 x 1 row: 3 pixel bytes and 1 padding byte.
    const Bytes rows = Rows24(1, {{{1, 2, 3, 0}}});
    BmpFields fields;
    // Sizes and counts no file could match, and a plane count other than 1, do not stop the read.
    fields.bfSize = 0xDEADBEEF;
    fields.biPlanes = 9;
    fields.biSizeImage = 123456;
    fields.biClrUsed = 77;
    fields.biClrImportant = 99;
    fields.pixelData = rows;
    // Info header sizes below 40 and above it, with no extra bytes after the 40: at 24 bits the
    // pixel is still read as stored.
    for (std::uint32_t biSize : {7u, 0u, 12u, 108u, 124u}) {
        fields.biSize = biSize;
        Bitmap b;
        ASSERT_EQ(ReadBytes(b, BuildBmp(fields)), ReadResult::kOk) << biSize;
        EXPECT_EQ(b.GetPixel(0, 0), (BgraPixel{1, 2, 3, 0})) << biSize;
        // The resolution BmpFields carries when none is set.
        EXPECT_EQ(b.xPelsPerMeter, 2835);
    }
}

TEST_F(ReaderTest, TwentyFourBitRowsAreStoredBottomUpWithPadding) {
    // Listed top row first; Rows24 stores the last row first.
    const std::vector<std::vector<BgraPixel>> image = {
        {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}},
        {{10, 11, 12, 0}, {13, 14, 15, 0}, {16, 17, 18, 0}},
    };
    Bitmap b = LoadedFiveByFive();
    ASSERT_EQ(ReadBytes(b, Bmp([&](BmpFields& f) {
                            f.biWidth = 3;
                            f.biHeight = 2;
                            f.pixelData = Rows24(3, image);
                        })),
              ReadResult::kOk);
    EXPECT_EQ(b.BitDepth(), 24);
    // The earlier 8-bit image's palette is dropped; a 24-bit image has none.
    EXPECT_TRUE(b.palette.empty());
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(b.GetPixel(x, y), image[y][x]) << x << ", " << y;
    // The file's resolution replaces 1111 x 2222.
    EXPECT_EQ(b.xPelsPerMeter, 2835);
}

TEST_F(ReaderTest, ThirtyTwoBitRowsKeepTheFourthByteAsAlpha) {
    // Two rows of 8 bytes, no padding; the first 8 bytes are the bottom row, y = 1.
    const Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Bitmap b;
    ASSERT_EQ(ReadBytes(b, Bmp([&](BmpFields& f) {
                            f.biWidth = 2;
                            f.biHeight = 2;
                            f.biBitCount = 32;
                            f.pixelData = rows;
                        })),
              ReadResult::kOk);
    EXPECT_EQ(b.GetPixel(0, 1), (BgraPixel{1, 2, 3, 4}));
    EXPECT_EQ(b.GetPixel(1, 1), (BgraPixel{5, 6, 7, 8}));
    EXPECT_EQ(b.GetPixel(0, 0), (BgraPixel{9, 10, 11, 12}));
    EXPECT_EQ(b.GetPixel(1, 0), (BgraPixel{13, 14, 15, 16}));
}

TEST_F(ReaderTest, AFileCutInsideTheRowsKeepsTheRowsItHas) {
    const std::vector<std::vector<BgraPixel>> image = {
        {{1, 1, 1, 0}, {2, 2, 2, 0}}, {{3, 3, 3, 0}, {4, 4, 4, 0}}, {{5, 5, 5, 0}, {6, 6, 6, 0}}};
    Bytes rows = Rows24(2, image);
    // Rows are 8 bytes (6 padded): the bottom row in full and 5 bytes of the middle one.
    rows.resize(8 + 5);  // the bottom row and the start of the next
    Bitmap b;
    ASSERT_TRUE(ReadBytes(b, Bmp([&](BmpFields& f) {
                              f.biWidth = 2;
                              f.biHeight = 3;
                              f.pixelData = rows;
                          })) == ReadResult::kOk);
    // Only the bottom row arrived whole; the middle row, with one full pixel among its 5 bytes,
    // stays white like the top row.
    EXPECT_EQ(b.GetPixel(0, 2), image[2][0]);
    EXPECT_EQ(b.GetPixel(1, 2), image[2][1]);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(b.GetPixel(x, y), kTransparentWhite);
}

TEST_F(ReaderTest, TheGapBeforeTheRowsIsSkipped) {
    const Bytes rows = Rows24(1, {{{1, 2, 3, 0}}});
    struct Case {
        std::int64_t bfOffBits;
        std::size_t gapBytes;  // bytes between the headers and the rows
        BgraPixel expected;
    };
    // With bfOffBits 64 the 10 gap bytes are skipped; 54, 40 and 0xFFFFFFFF all find the row right
    // after the headers; 0x80000000 finds no row.
    for (const Case c : {Case{64, 10, {1, 2, 3, 0}}, Case{54, 0, {1, 2, 3, 0}},
                         Case{40, 0, {1, 2, 3, 0}}, Case{0xFFFFFFFF, 0, {1, 2, 3, 0}},
                         // a gap past the end of the file: no rows, a white image
                         Case{0x80000000, 0, kTransparentWhite}}) {
        // Designated initializers must follow the declaration order of BmpFields, so bfOffBits
        // comes before afterHeaders and pixelData.
        BmpFields fields{
            .bfOffBits = c.bfOffBits, .afterHeaders = Bytes(c.gapBytes, 0x99), .pixelData = rows};
        Bitmap b;
        ASSERT_EQ(ReadBytes(b, BuildBmp(fields)), ReadResult::kOk) << c.bfOffBits;
        EXPECT_EQ(b.GetPixel(0, 0), c.expected) << c.bfOffBits;
    }
}

TEST_F(ReaderTest, ReadsFromAnOpenStream) {
    Bytes bytes = Bmp([](BmpFields& f) { f.pixelData = {9, 8, 7, 0}; });
    // fmemopen reads straight from bytes, which must outlive the stream.
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(stream, nullptr);
    Bitmap b;
    EXPECT_EQ(b.Read(stream), ReadResult::kOk);
    std::fclose(stream);
    EXPECT_EQ(b.GetPixel(0, 0), (BgraPixel{9, 8, 7, 0}));

    Bitmap c = LoadedFiveByFive();
    // A null stream is refused like an unopenable path and resets the image.
    EXPECT_EQ(c.Read(static_cast<std::FILE*>(nullptr)), ReadResult::kCannotOpen);
    ExpectReset(c);
}

TEST(ReadResultText, EveryResultHasAPhrase) {
    struct Case {
        ReadResult result;
        const char* text;
    };
    for (const Case c : {
             Case{ReadResult::kCannotOpen, "cannot be opened"},
             Case{ReadResult::kNotBmp, "not a BMP file"},
             Case{ReadResult::kTruncatedHeader, "file ends inside the headers"},
             Case{ReadResult::kUnsupportedCompression,
                  "unsupported compression (run-length or bit fields)"},
             Case{ReadResult::kUnsupportedDepth, "unsupported bit depth"},
             Case{ReadResult::kBadDimensions,
                  "width or height below 1 (top-down files are not supported)"},
             Case{ReadResult::kTooLarge, "image too large"},
         }) {
        // EXPECT_STREQ compares the text, not the pointers.
        EXPECT_STREQ(Describe(c.result), c.text);
    }
}

TEST(CheckedRowBytes, LimitsHeaderSizes) {
    // Rows pad to 4 bytes: 3 pixel bytes take 4, 9 take 12, 5 take 8, and 10 bits round up to 2
    // bytes and then to 4.
    EXPECT_EQ(CheckedRowBytes(1, 1, 24), 4u);
    EXPECT_EQ(CheckedRowBytes(3, 2, 24), 12u);
    EXPECT_EQ(CheckedRowBytes(5, 1, 8), 8u);
    EXPECT_EQ(CheckedRowBytes(10, 1, 1), 4u);
    // 16384 x 16384 is 268435456 pixels, the limit itself; a row of 16384 pixels at 4 bytes is
    // 65536.
    EXPECT_EQ(CheckedRowBytes(1 << 14, 1 << 14, 32), std::uint32_t{1} << 16);  // at the limit
    // One row more is over the limit even at 1 bit, as the limit counts pixels, not bytes.
    EXPECT_EQ(CheckedRowBytes(1 << 14, (1 << 14) + 1, 1), std::nullopt);
    EXPECT_EQ(CheckedRowBytes(INT32_MAX, 1, 32), std::nullopt);
    // A zero width and a negative height give no size at all.
    EXPECT_EQ(CheckedRowBytes(0, 1, 24), std::nullopt);
    EXPECT_EQ(CheckedRowBytes(1, -1, 24), std::nullopt);
}

TEST(RowCodecs, TwentyFourAndThirtyTwoBitRowsRefuseShortBuffersAndRowsOutsideTheGrid) {
    Bitmap b;
    ASSERT_TRUE(b.SetSize(2, 2));
    std::vector<std::uint8_t> row(8, 0x11);
    // Two 24-bit pixels need 6 bytes and two 32-bit pixels 8, so 5 and 7 are one short.
    EXPECT_FALSE(b.ReadRow24(std::span<const std::uint8_t>(row).first(5), 0));
    EXPECT_FALSE(b.ReadRow32(std::span<const std::uint8_t>(row).first(7), 0));
    EXPECT_FALSE(b.WriteRow24(std::span(row).first(5), 0));
    EXPECT_FALSE(b.WriteRow32(std::span(row).first(7), 0));
    // Rows -1 and 2 lie outside a grid of rows 0 and 1.
    for (int y : {-1, 2}) {
        EXPECT_FALSE(b.ReadRow24(row, y));
        EXPECT_FALSE(b.WriteRow32(row, y));
    }
    // No refused call may have written anything, into the image or into the buffer.
    for (const BgraPixel& p : b.pixels)
        EXPECT_EQ(p, kTransparentWhite);
    EXPECT_EQ(row, std::vector<std::uint8_t>(8, 0x11));
}

// 24-bit rows pass four pixels at a time with a pixel-by-pixel tail: at every
// width the bytes come back as they went, alpha keeps what each pixel held,
// and the bytes after the last pixel are left alone.
TEST(RowCodecs, TwentyFourBitRowsKeepAlphaAndPaddingAtEveryWidth) {
    for (int width = 1; width <= 9; ++width) {
        Bitmap b;
        ASSERT_TRUE(b.SetSize(width, 1));
        // 3 bytes per pixel plus 3 bytes after the last pixel, for the padding check below.
        std::vector<std::uint8_t> stored(static_cast<std::size_t>(width) * 3 + 3);
        for (std::size_t i = 0; i < stored.size(); ++i)
            stored[i] = static_cast<std::uint8_t>(7 * i + 1);
        for (int x = 0; x < width; ++x)
            b.pixels[static_cast<std::size_t>(x)].alpha = static_cast<std::uint8_t>(200 + x);
        ASSERT_TRUE(b.ReadRow24(stored, 0));
        for (int x = 0; x < width; ++x) {
            const auto at = static_cast<std::size_t>(x) * 3;
            EXPECT_EQ(b.pixels[static_cast<std::size_t>(x)],
                      (BgraPixel{stored[at], stored[at + 1], stored[at + 2],
                                 static_cast<std::uint8_t>(200 + x)}))
                << "width " << width << ", x " << x;
        }
        // 0xEE in every byte shows which ones the writer touched.
        std::vector<std::uint8_t> written(stored.size(), 0xEE);
        ASSERT_TRUE(b.WriteRow24(written, 0));
        const auto pixelBytes = static_cast<std::ptrdiff_t>(width) * 3;
        EXPECT_TRUE(std::equal(written.begin(), written.begin() + pixelBytes, stored.begin()))
            << "width " << width;
        EXPECT_EQ(std::vector<std::uint8_t>(written.begin() + pixelBytes, written.end()),
                  std::vector<std::uint8_t>(3, 0xEE))
            << "width " << width;
    }
}

// The strict reader takes its stream a band of rows (about 1 MiB) at a time,
// the wide one its bytes from memory at once. Cut anywhere, in the first band
// or a later one (where the file is that long), inside a row or a 16-bit
// value, a file gives both the same pixels: at 16 bits the last value read
// carries over from band to band.
TEST_F(ReaderTest, StreamsCutInAnyBandGiveThePixelsReadFromMemory) {
    for (const int depth : {16, 24}) {
        BmpFields f;
        f.biWidth = 700;
        f.biHeight = 1000;
        f.biBitCount = static_cast<std::uint16_t>(depth);
        // 1400 bytes at 16 bits and 2100 at 24, both multiples of 4; either image is larger than
        // one 1 MiB band.
        const std::size_t rowBytes = (static_cast<std::size_t>(f.biWidth) * depth / 8 + 3) / 4 * 4;
        f.pixelData.resize(rowBytes * static_cast<std::size_t>(f.biHeight));
        std::uint32_t seed = 12345;
        for (std::uint8_t& byte : f.pixelData) {
            // A linear congruential step; unsigned arithmetic wraps mod 2^32, so the bytes are the
            // same on every run.
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(seed >> 16);
        }
        const Bytes whole = BuildBmp(f);
        const std::size_t band = std::size_t{1} << 20;
        // The whole file, one byte short, 5 bytes past the last whole row of the first band, 1
        // byte past two bands, 1 byte into the fourth row, and 6 bytes into the rows.
        for (const std::size_t keep :
             {whole.size(), whole.size() - 1, 54 + band / rowBytes * rowBytes + 5,
              54 + 2 * band + 1, 54 + rowBytes * 3 + 1, std::size_t{60}}) {
            SCOPED_TRACE(std::to_string(depth) + " bits, " + std::to_string(keep) + " bytes");
            Bytes cut(whole.begin(),
                      whole.begin() + static_cast<std::ptrdiff_t>(std::min(keep, whole.size())));
            Bitmap wide;
            // The wide reader takes the bytes at once; the strict one reads them through a stream,
            // band by band.
            ASSERT_EQ(ReadBmp(cut, wide).result, ReadResult::kOk);
            Bitmap strict;
            ASSERT_EQ(ReadMemory(strict, cut), ReadResult::kOk);
            EXPECT_EQ(strict.pixels, wide.pixels);
        }
    }
}

}  // namespace
}  // namespace bmpfx
