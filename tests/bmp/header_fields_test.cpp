/*
 * Checks the functions that read a BMP file's file header and info header field by field from a
 * path, and FileBitDepth, against bytes each test writes into a fresh TempDir. A hand-built 3 x 2
 * file and a file from Bitmap's writer give the expected fields. A text file and an 8-bit file are
 * read with no format checks. Paths that cannot be opened, and files cut at field boundaries, give
 * initial field values rather than a failure.
 */
#include <bmpfx/bmp/header_fields.h>

#include <gtest/gtest.h>

#include <string>

#include <bmpfx/bitmap/bitmap.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::BmpFields;
using testing::BuildBmp;
using testing::Bytes;
using testing::TempDir;
using testing::WriteFileBytes;

// 3 x 2 pixels at 24 bits: rows of 9 bytes padded to 12.
Bytes ThreeByTwo() {
    BmpFields f;
    f.biWidth = 3;
    f.biHeight = 2;
    f.biSizeImage = 24;
    // Different horizontal and vertical resolutions, so reading one field into the other would
    // fail the checks below.
    f.biXPelsPerMeter = 2835;
    f.biYPelsPerMeter = 1417;
    f.pixelData = Bytes(24, 0x5A);
    return BuildBmp(f);
}

TEST(HeaderFieldsTest, ReadsBothHeadersOfA24BitFile) {
    const TempDir dir;
    const std::string path = dir.File("three_by_two.bmp");
    WriteFileBytes(path, ThreeByTwo());

    const BitmapFileHeader file = ReadBitmapFileHeader(path.c_str());
    // 19778 is 0x4D42: the bytes 'B' then 'M' read as a little-endian 16-bit value.
    EXPECT_EQ(file.bfType, 19778);
    // 78 is the 54 header bytes plus the 24 pixel bytes.
    EXPECT_EQ(file.bfSize, 78u);
    EXPECT_EQ(file.bfReserved1, 0);
    EXPECT_EQ(file.bfReserved2, 0);
    // The rows start right after the 14 + 40 header bytes, as a 24-bit file stores no palette.
    EXPECT_EQ(file.bfOffBits, 54u);

    const BitmapInfoHeader info = ReadBitmapInfoHeader(path.c_str());
    EXPECT_EQ(info.biSize, 40u);
    EXPECT_EQ(info.biWidth, 3);
    EXPECT_EQ(info.biHeight, 2);
    EXPECT_EQ(info.biPlanes, 1);
    EXPECT_EQ(info.biBitCount, 24);
    EXPECT_EQ(info.biCompression, 0u);
    EXPECT_EQ(info.biSizeImage, 24u);
    EXPECT_EQ(info.biXPelsPerMeter, 2835);
    EXPECT_EQ(info.biYPelsPerMeter, 1417);
    EXPECT_EQ(info.biClrUsed, 0u);
    EXPECT_EQ(info.biClrImportant, 0u);
    EXPECT_EQ(FileBitDepth(path.c_str()), 24);
}

TEST(HeaderFieldsTest, ReadsWhatTheWriterWrote) {
    const TempDir dir;
    const std::string path = dir.File("written.bmp");
    Bitmap b;
    ASSERT_TRUE(b.SetSize(3, 2));
    ASSERT_TRUE(b.WriteToFile(path.c_str()));
    const BitmapFileHeader file = ReadBitmapFileHeader(path.c_str());
    EXPECT_EQ(file.bfType, 19778);
    // The writer gives the same size and offset as the hand-built file for a 3 x 2 image at 24
    // bits.
    EXPECT_EQ(file.bfSize, 78u);
    EXPECT_EQ(file.bfOffBits, 54u);
    const BitmapInfoHeader info = ReadBitmapInfoHeader(path.c_str());
    EXPECT_EQ(info.biWidth, 3);
    EXPECT_EQ(info.biHeight, 2);
    EXPECT_EQ(info.biSizeImage, 24u);
    EXPECT_EQ(FileBitDepth(path.c_str()), 24);
}

TEST(HeaderFieldsTest, AnyFileGivesItsBytesWithoutChecks) {
    const TempDir dir;
    const std::string text = dir.File("notes.txt");
    WriteFileBytes(
        text, Bytes{'H', 'i', ' ', 't', 'h', 'e', 'r', 'e', '!', '!', '!', '!', '!', '!', 'x'});
    const BitmapFileHeader file = ReadBitmapFileHeader(text.c_str());
    // No signature check: the first two bytes, 'H' low and 'i' high, become bfType.
    EXPECT_EQ(file.bfType, 'H' | 'i' << 8);
    EXPECT_EQ(file.bfSize, 0x65687420u);  // " the"
    // Bytes 10 to 13 are four '!' (0x21), so bfOffBits is 0x21212121; the last byte, 'x', lies
    // past the file header.
    EXPECT_EQ(file.bfOffBits, 0x21212121u);

    BmpFields f;
    f.biBitCount = 8;
    // A 1024-byte palette (256 entries of 4 bytes) follows the headers; the stored 8 is reported
    // without any rows.
    f.afterHeaders = Bytes(1024, 0);
    const std::string indexed = dir.File("indexed.bmp");
    WriteFileBytes(indexed, BuildBmp(f));
    EXPECT_EQ(FileBitDepth(indexed.c_str()), 8);
}

TEST(HeaderFieldsTest, AFileThatCannotBeOpenedGivesTheInitialRecords) {
    const TempDir dir;
    for (const char* path : {static_cast<const char*>(nullptr), "", "/nonexistent/file.bmp"}) {
        const std::string missing = path == nullptr ? "(null)" : path;
        SCOPED_TRACE(missing);
        const BitmapFileHeader file = ReadBitmapFileHeader(path);
        // An empty file that opens gives bfType 19778 in the short-file cases below; a path that
        // cannot be opened leaves it at 0.
        EXPECT_EQ(file.bfType, 0);
        EXPECT_EQ(file.bfSize, 0u);
        EXPECT_EQ(file.bfReserved1, 0);
        EXPECT_EQ(file.bfReserved2, 0);
        EXPECT_EQ(file.bfOffBits, 0u);
        const BitmapInfoHeader info = ReadBitmapInfoHeader(path);
        EXPECT_EQ(info.biSize, 0u);
        EXPECT_EQ(info.biWidth, 0);
        // The initial info record is not all zeros: one plane and 3780 pixels per metre in both
        // directions.
        EXPECT_EQ(info.biPlanes, 1);
        EXPECT_EQ(info.biXPelsPerMeter, 3780);
        EXPECT_EQ(info.biYPelsPerMeter, 3780);
        EXPECT_EQ(FileBitDepth(path), 0);
    }
    // A folder opens on some systems but gives no bytes.
    EXPECT_EQ(FileBitDepth(dir.path().c_str()), 0);
}

// Fields the file holds in full are read; a field cut in two, and every field
// after it, keeps its initial value.
TEST(HeaderFieldsTest, AShortFileGivesTheFieldsItHolds) {
    const TempDir dir;
    const Bytes whole = ThreeByTwo();
    struct Case {
        std::size_t length;
        std::uint16_t bfType;
        std::uint32_t bfSize;
        std::uint32_t bfOffBits;
        std::uint32_t biSize;
        std::int32_t biWidth;
        std::uint16_t biBitCount;
        std::int32_t biYPelsPerMeter;
    };
    // Each length falls on a field boundary or one byte short of one; e.g. biYPelsPerMeter takes
    // bytes 42 to 45, so 45 bytes leave it at 3780 and 46 read 1417.
    const Case cases[] = {
        {0, 19778, 0, 0, 0, 0, 0, 3780},      {1, 19778, 0, 0, 0, 0, 0, 3780},
        {5, 19778, 0, 0, 0, 0, 0, 3780},      {6, 19778, 78, 0, 0, 0, 0, 3780},
        {14, 19778, 78, 54, 0, 0, 0, 3780},   {20, 19778, 78, 54, 40, 0, 0, 3780},
        {29, 19778, 78, 54, 40, 3, 0, 3780},  {30, 19778, 78, 54, 40, 3, 24, 3780},
        {45, 19778, 78, 54, 40, 3, 24, 3780}, {46, 19778, 78, 54, 40, 3, 24, 1417},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string path = dir.File("short.bmp");
        WriteFileBytes(path, Bytes(whole.begin(), whole.begin() + static_cast<long>(c.length)));
        const BitmapFileHeader file = ReadBitmapFileHeader(path.c_str());
        EXPECT_EQ(file.bfType, c.bfType);
        EXPECT_EQ(file.bfSize, c.bfSize);
        EXPECT_EQ(file.bfOffBits, c.bfOffBits);
        const BitmapInfoHeader info = ReadBitmapInfoHeader(path.c_str());
        EXPECT_EQ(info.biSize, c.biSize);
        EXPECT_EQ(info.biWidth, c.biWidth);
        EXPECT_EQ(info.biBitCount, c.biBitCount);
        EXPECT_EQ(info.biYPelsPerMeter, c.biYPelsPerMeter);
        EXPECT_EQ(info.biClrImportant, 0u);
    }
}

}  // namespace
}  // namespace bmpfx
