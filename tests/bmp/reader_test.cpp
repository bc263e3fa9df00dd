// Loading BMP files: the header checks and their three outcomes, gaps, cut
// files, and the 24- and 32-bit rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/format.h>
#include <bmpfx/bmp/wide_reader.h>

#include "support/test_support.h"

namespace bmpfx {
namespace {

using testing::BmpFields;
using testing::BuildBmp;
using testing::Bytes;
using testing::TempDir;
using testing::WriteFileBytes;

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
    for (const char* path : {"/nonexistent/folder/in.bmp", missing.c_str(), dir_.path().c_str(),
                             static_cast<const char*>(nullptr)}) {
        const std::string what = path != nullptr ? path : "no path";
        Bitmap b = LoadedFiveByFive();
        EXPECT_EQ(b.Read(path), ReadResult::kCannotOpen) << what;
        ExpectReset(b);
        EXPECT_EQ(b.xPelsPerMeter, 1111) << what;
        EXPECT_EQ(b.yPelsPerMeter, 2222) << what;

        Bitmap c = LoadedFiveByFive();
        EXPECT_FALSE(c.ReadFromFile(path)) << what;
        ExpectReset(c);

        Bitmap fresh;
        EXPECT_EQ(fresh.Read(path), ReadResult::kCannotOpen) << what;

        Bitmap wide;
        wide.SetSize(2, 2);
        EXPECT_EQ(ReadBmpFile(path, wide).result, ReadResult::kCannotOpen) << what;
        EXPECT_EQ(wide.Width(), 1) << what;
    }
}

TEST_F(ReaderTest, AWrongSignatureLeavesTheBitmapExactlyAsItWas) {
    const Bitmap expected = LoadedFiveByFive();
    for (const Bytes& bytes :
         {Bytes{'P', 'K', 3, 4}, Bytes{'M', 'B'}, Bmp([](BmpFields& f) { f.bfType = 0x4D43; })}) {
        Bitmap b = LoadedFiveByFive();
        EXPECT_EQ(ReadBytes(b, bytes), ReadResult::kNotBmp);
        EXPECT_EQ(b.BitDepth(), 8);
        EXPECT_EQ(b.Width(), 5);
        EXPECT_EQ(b.Height(), 5);
        EXPECT_EQ(b.pixels, expected.pixels);
        EXPECT_EQ(b.palette, expected.palette);
        EXPECT_EQ(b.xPelsPerMeter, 1111);
        EXPECT_EQ(b.yPelsPerMeter, 2222);
    }
}

TEST_F(ReaderTest, AFileCutInsideTheHeadersResets) {
    const Bytes whole = Bmp([](BmpFields& f) { f.pixelData = {1, 2, 3, 0}; });
    for (std::size_t cut = 0; cut < kHeadersSize; ++cut) {
        Bitmap b = LoadedFiveByFive();
        EXPECT_EQ(ReadBytes(b, Bytes(whole.begin(), whole.begin() + static_cast<long>(cut))),
                  ReadResult::kTruncatedHeader)
            << "cut at " << cut;
        ExpectReset(b);
        EXPECT_EQ(b.xPelsPerMeter, 1111) << "cut at " << cut;
    }
    // Complete headers and no rows: the image loads, all white.
    Bitmap b;
    EXPECT_EQ(ReadBytes(b, Bytes(whole.begin(), whole.begin() + kHeadersSize)), ReadResult::kOk);
    EXPECT_EQ(b.GetPixel(0, 0), kTransparentWhite);
}

TEST_F(ReaderTest, RefusedHeadersResetButKeepTheFileResolution) {
    struct Case {
        const char* what;
        std::uint32_t compression;
        std::uint16_t depth;
        std::int32_t width;
        std::int32_t height;
        ReadResult expected;
    };
    const Case cases[] = {
        {"run-length 8", 1, 8, 1, 1, ReadResult::kUnsupportedCompression},
        {"run-length 4", 2, 4, 1, 1, ReadResult::kUnsupportedCompression},
        {"compression 4", 4, 24, 1, 1, ReadResult::kUnsupportedCompression},
        {"bit fields at 24", 3, 24, 1, 1, ReadResult::kUnsupportedCompression},
        {"bit fields at 32", 3, 32, 1, 1, ReadResult::kUnsupportedCompression},
        {"depth 0", 0, 0, 1, 1, ReadResult::kUnsupportedDepth},
        {"depth 2", 0, 2, 1, 1, ReadResult::kUnsupportedDepth},
        {"depth 15", 0, 15, 1, 1, ReadResult::kUnsupportedDepth},
        {"depth 64", 0, 64, 1, 1, ReadResult::kUnsupportedDepth},
        {"width 0", 0, 24, 0, 1, ReadResult::kBadDimensions},
        {"height 0", 0, 24, 1, 0, ReadResult::kBadDimensions},
        {"top-down", 0, 24, 10, -10, ReadResult::kBadDimensions},
        {"negative width", 0, 24, -1, 1, ReadResult::kBadDimensions},
        {"over the pixel limit", 0, 24, 1 << 14, (1 << 14) + 1, ReadResult::kTooLarge},
        {"huge", 0, 32, INT32_MAX, INT32_MAX, ReadResult::kTooLarge},
        {"huge at 1 bit", 0, 1, 1, INT32_MAX, ReadResult::kTooLarge},
        {"huge at 16 bits", 3, 16, 1 << 20, 1 << 20, ReadResult::kTooLarge},
    };
    for (const Case& c : cases) {
        BmpFields fields;
        fields.biCompression = c.compression;
        fields.biBitCount = c.depth;
        fields.biWidth = c.width;
        fields.biHeight = c.height;
        fields.biXPelsPerMeter = 5000;
        fields.biYPelsPerMeter = -7;
        fields.pixelData.assign(64, 0x55);
        Bitmap b = LoadedFiveByFive();
        EXPECT_EQ(ReadBytes(b, BuildBmp(fields)), c.expected) << c.what;
        ExpectReset(b);
        EXPECT_EQ(b.xPelsPerMeter, 5000) << c.what;
        EXPECT_EQ(b.yPelsPerMeter, -7) << c.what;
    }
}

TEST_F(ReaderTest, FieldsTheReaderDoesNotNeedAreIgnored) {
    const Bytes rows = Rows24(1, {{{1, 2, 3, 0}}});
    BmpFields fields;
    fields.bfSize = 0xDEADBEEF;
    fields.biPlanes = 9;
    fields.biSizeImage = 123456;
    fields.biClrUsed = 77;
    fields.biClrImportant = 99;
    fields.pixelData = rows;
    for (std::uint32_t biSize : {7u, 0u, 12u, 108u, 124u}) {
        fields.biSize = biSize;
        Bitmap b;
        ASSERT_EQ(ReadBytes(b, BuildBmp(fields)), ReadResult::kOk) << biSize;
        EXPECT_EQ(b.GetPixel(0, 0), (BgraPixel{1, 2, 3, 0})) << biSize;
        EXPECT_EQ(b.xPelsPerMeter, 2835);
    }
}

TEST_F(ReaderTest, TwentyFourBitRowsAreStoredBottomUpWithPadding) {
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
    EXPECT_TRUE(b.palette.empty());
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(b.GetPixel(x, y), image[y][x]) << x << ", " << y;
    EXPECT_EQ(b.xPelsPerMeter, 2835);
}

TEST_F(ReaderTest, ThirtyTwoBitRowsKeepTheFourthByteAsAlpha) {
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
    rows.resize(8 + 5);  // the bottom row and the start of the next
    Bitmap b;
    ASSERT_TRUE(ReadBytes(b, Bmp([&](BmpFields& f) {
                              f.biWidth = 2;
                              f.biHeight = 3;
                              f.pixelData = rows;
                          })) == ReadResult::kOk);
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
    for (const Case c : {Case{64, 10, {1, 2, 3, 0}}, Case{54, 0, {1, 2, 3, 0}},
                         Case{40, 0, {1, 2, 3, 0}}, Case{0xFFFFFFFF, 0, {1, 2, 3, 0}},
                         // a gap past the end of the file: no rows, a white image
                         Case{0x80000000, 0, kTransparentWhite}}) {
        BmpFields fields{
            .bfOffBits = c.bfOffBits, .afterHeaders = Bytes(c.gapBytes, 0x99), .pixelData = rows};
        Bitmap b;
        ASSERT_EQ(ReadBytes(b, BuildBmp(fields)), ReadResult::kOk) << c.bfOffBits;
        EXPECT_EQ(b.GetPixel(0, 0), c.expected) << c.bfOffBits;
    }
}

TEST_F(ReaderTest, ReadsFromAnOpenStream) {
    Bytes bytes = Bmp([](BmpFields& f) { f.pixelData = {9, 8, 7, 0}; });
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(stream, nullptr);
    Bitmap b;
    EXPECT_EQ(b.Read(stream), ReadResult::kOk);
    std::fclose(stream);
    EXPECT_EQ(b.GetPixel(0, 0), (BgraPixel{9, 8, 7, 0}));

    Bitmap c = LoadedFiveByFive();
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
        EXPECT_STREQ(Describe(c.result), c.text);
    }
}

TEST(CheckedRowBytes, LimitsHeaderSizes) {
    EXPECT_EQ(CheckedRowBytes(1, 1, 24), 4u);
    EXPECT_EQ(CheckedRowBytes(3, 2, 24), 12u);
    EXPECT_EQ(CheckedRowBytes(5, 1, 8), 8u);
    EXPECT_EQ(CheckedRowBytes(10, 1, 1), 4u);
    EXPECT_EQ(CheckedRowBytes(1 << 14, 1 << 14, 32), std::uint32_t{1} << 16);  // at the limit
    EXPECT_EQ(CheckedRowBytes(1 << 14, (1 << 14) + 1, 1), std::nullopt);
    EXPECT_EQ(CheckedRowBytes(INT32_MAX, 1, 32), std::nullopt);
    EXPECT_EQ(CheckedRowBytes(0, 1, 24), std::nullopt);
    EXPECT_EQ(CheckedRowBytes(1, -1, 24), std::nullopt);
}

TEST(RowCodecs, TwentyFourAndThirtyTwoBitRowsRefuseShortBuffersAndRowsOutsideTheGrid) {
    Bitmap b;
    ASSERT_TRUE(b.SetSize(2, 2));
    std::vector<std::uint8_t> row(8, 0x11);
    EXPECT_FALSE(b.ReadRow24(std::span<const std::uint8_t>(row).first(5), 0));
    EXPECT_FALSE(b.ReadRow32(std::span<const std::uint8_t>(row).first(7), 0));
    EXPECT_FALSE(b.WriteRow24(std::span(row).first(5), 0));
    EXPECT_FALSE(b.WriteRow32(std::span(row).first(7), 0));
    for (int y : {-1, 2}) {
        EXPECT_FALSE(b.ReadRow24(row, y));
        EXPECT_FALSE(b.WriteRow32(row, y));
    }
    for (const BgraPixel& p : b.pixels)
        EXPECT_EQ(p, kTransparentWhite);
    EXPECT_EQ(row, std::vector<std::uint8_t>(8, 0x11));
}

}  // namespace
}  // namespace bmpfx
