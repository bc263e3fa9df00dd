// The wide reader: run-length streams, top-down rows, OS/2 headers, 2-bit
// pixels, 32-bit bit fields and damaged files. Refusals and cut files beside
// the strict reader's are in reader_test.cpp.
#include <bmpfx/bmp/wide_reader.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <bmpfx/bmp/format.h>

#include "bmp/stream_io.h"
#include "bmp/wide_stream.h"
#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::BmpFields;
using testing::BuildBmp;
using testing::Bytes;
using testing::Put16;
using testing::Put32;
using testing::TempDir;
using testing::WriteFileBytes;

// Sixteen distinct colours; entry 0 is not white, so the fill shows.
BgraPixel Entry(int i) {
    // The three channels move apart as i grows and blue alone differs for each i from 0 to 15, so
    // no two entries are equal; Entry(3), for example, is blue 30, green 103, red 197, alpha 0.
    return BgraPixel{static_cast<std::uint8_t>(10 * i), static_cast<std::uint8_t>(100 + i),
                     static_cast<std::uint8_t>(200 - i), 0};
}

// Builds a 64-byte palette of sixteen 4-byte entries stored blue, green, red, then a zero reserved
// byte.
Bytes SixteenEntries() {
    Bytes out;
    for (int i = 0; i < 16; ++i) {
        const BgraPixel p = Entry(i);
        out.insert(out.end(), {p.blue, p.green, p.red, 0});
    }
    return out;
}

// The rows of an indexed bitmap from the top, one hex digit per pixel: the
// index of the pixel's colour among Entry(0..15), '?' for any other colour.
std::vector<std::string> Indices(const Bitmap& b) {
    // Rows are walked from y = 0, the top, so a bottom-up file's first stored row shows up as the
    // last string.
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            char c = '?';
            for (int i = 0; i < 16; ++i) {
                // No break is needed: the entries are distinct, so at most one of the sixteen
                // comparisons can match a pixel.
                if (b.GetPixel(x, y) == Entry(i)) c = "0123456789abcdef"[i];
            }
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

// Any depth other than 8 is stored as RLE4. Both depths get the same sixteen-entry palette, so an
// 8-bit index above 15 would show as '?'.
Bytes RunLengthFile(int bits, int width, int height, const Bytes& stream) {
    BmpFields f;
    f.biWidth = width;
    f.biHeight = height;
    f.biBitCount = static_cast<std::uint16_t>(bits);
    f.biCompression = bits == 8 ? kCompressionRle8 : kCompressionRle4;
    f.afterHeaders = SixteenEntries();
    f.pixelData = stream;
    return BuildBmp(f);
}

// Each case describes one hand-built stream decoded into a 3-row image. rowsArrived is the number
// of rows the report should count as delivered, and damage is what the report should name.
struct RunLengthCase {
    const char* what;
    int bits;
    int width;
    Bytes stream;
    std::vector<std::string> rows;  // from the top
    Damage damage;
    int rowsArrived;
};

// Tracing the first case bottom-up: 2,1 and 2,2 give "1122", 0,0 ends the line, 4,3 gives "3333",
// 0,0 ends the line, 1,5 gives "5000", and 0,1 ends the bitmap. In the width-2 absolute case, the
// cursor stays past the row end, so the later 1,4 run is also dropped and does not wrap. In "a
// delta past the image", 0,2,9,0 moves to x 9, so 2,3 sets nothing; the following end of line
// returns to x 0 one row up.
TEST(WideReaderRunLength, CraftedStreams) {
    const RunLengthCase cases[] = {
        {"encoded runs and end of line",
         8,
         4,
         {2, 1, 2, 2, 0, 0, 4, 3, 0, 0, 1, 5, 0, 1},
         {"5000", "3333", "1122"},
         Damage::kNone,
         3},
        {"odd absolute run with its pad byte",
         8,
         4,
         {0, 3, 7, 8, 9, 0, 0, 1},
         {"0000", "0000", "7890"},
         Damage::kNone,
         3},
        {"delta moves right and up",
         8,
         4,
         {0, 2, 1, 1, 1, 6, 0, 1},
         {"0000", "0600", "0000"},
         Damage::kNone,
         3},
        {"a run past the row end is clipped, not wrapped",
         8,
         4,
         {6, 4, 0, 0, 1, 5, 0, 1},
         {"0000", "5000", "4444"},
         Damage::kNone,
         3},
        {"an absolute run past the row end is clipped",
         8,
         2,
         {0, 3, 1, 2, 3, 0, 1, 4, 0, 1},
         {"00", "00", "12"},
         Damage::kNone,
         3},
        {"runs past the last row set nothing",
         8,
         4,
         {0, 2, 0, 5, 3, 7, 0, 0, 2, 7, 0, 1},
         {"0000", "0000", "0000"},
         Damage::kNone,
         3},
        {"a delta past the image",
         8,
         4,
         {0, 2, 9, 0, 2, 3, 0, 0, 1, 1, 0, 1},
         {"0000", "1000", "0000"},
         Damage::kNone,
         3},
        {"an early end of bitmap is legal",
         8,
         4,
         {4, 1, 0, 1, 9, 9},
         {"0000", "0000", "1111"},
         Damage::kNone,
         3},
        {"a stream cut inside a code",
         8,
         4,
         {4, 1, 0, 0, 2},
         {"0000", "0000", "1111"},
         Damage::kStreamCut,
         1},
        {"a stream cut inside an absolute run keeps what arrived",
         8,
         4,
         {0, 4, 1, 2},
         {"0000", "0000", "1200"},
         Damage::kStreamCut,
         0},
        {"a stream cut inside a delta",
         8,
         4,
         {2, 1, 0, 2, 1},
         {"0000", "0000", "1100"},
         Damage::kStreamCut,
         0},
        {"a stream without end of bitmap",
         8,
         4,
         {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0},
         {"3333", "2222", "1111"},
         Damage::kNoEndOfBitmap,
         3},
        {"four bits: nibbles alternate",
         4,
         4,
         {4, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1},
         {"0000", "3450", "1212"},
         Damage::kNone,
         3},
        {"four bits: odd absolute run padded to a word",
         4,
         5,
         {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 3, 0xEE, 0, 1},
         {"00000", "eee00", "12345"},
         Damage::kNone,
         3},
        {"four bits: a run past the row end",
         4,
         3,
         {7, 0x9A, 0, 1},
         {"000", "000", "9a9"},
         Damage::kNone,
         3},
    };
    // Every case keeps a height of 3, so each rows vector has exactly three strings.
    for (const RunLengthCase& c : cases) {
        Bitmap b;
        // Damaged streams still return kOk, because truncated input is allowed unless the options
        // say otherwise; the damage shows up only in the report fields checked below.
        const BmpReadReport r = ReadBmp(RunLengthFile(c.bits, c.width, 3, c.stream), b);
        ASSERT_EQ(r.result, ReadResult::kOk) << c.what;
        EXPECT_EQ(b.BitDepth(), c.bits) << c.what;
        EXPECT_EQ(Indices(b), c.rows) << c.what;
        EXPECT_EQ(r.damage, c.damage) << c.what;
        // In these cases every kind of damage is blamed on the pixel data, since the headers and
        // palette are whole.
        EXPECT_EQ(r.endsIn,
                  c.damage == Damage::kNone ? FilePart::kNothingMissing : FilePart::kPixelData)
            << c.what;
        EXPECT_EQ(r.rowsArrived, c.rowsArrived) << c.what;
    }
}

// The two streams differ by one byte. A dangling 2 after the end-of-line code counts as a cut
// inside a code, while stopping exactly after 0,0 counts as a missing end-of-bitmap code; both
// reports still give one completed row.
TEST(WideReaderRunLength, DamageIsNamed) {
    Bitmap b;
    BmpReadReport r = ReadBmp(RunLengthFile(8, 4, 3, {4, 1, 0, 0, 2}), b);
    EXPECT_EQ(DescribeDamage(r), "file ends inside the pixel data (1 of 3 rows)");
    r = ReadBmp(RunLengthFile(8, 4, 3, {4, 1, 0, 0}), b);
    EXPECT_EQ(DescribeDamage(r), "run-length data has no end-of-bitmap code (1 of 3 rows)");
}

TEST(WideReaderRunLength, AClaimOfManyPixelsCostsOnlyTheImage) {
    // A 10-byte stream of deltas that jump far past the image: every code is
    // handled once, whatever distance it names.
    Bitmap b;
    // Each 0,2,255,255 delta adds 255 to both x and y, so the cursor ends near (510, 510) before
    // 0,1 ends the bitmap, and nothing is written.
    const BmpReadReport r =
        ReadBmp(RunLengthFile(8, 2000, 2000, {0, 2, 255, 255, 0, 2, 255, 255, 0, 1}), b);
    ASSERT_EQ(r.result, ReadResult::kOk);
    EXPECT_FALSE(r.Damaged());
    // (1999, 0) is the top-right corner, which no code reaches; untouched pixels read as palette
    // entry 0.
    EXPECT_EQ(b.GetPixel(1999, 0), Entry(0));
}

// The same pixel rows stored bottom-up and top-down decode to the same image.
TEST(WideReader, TopDownRowsAtEveryUncompressedDepth) {
    for (const int depth : {1, 2, 4, 8, 16, 24, 32}) {
        const int width = 3;
        // Each depth stores the same two rows: one file puts them bottom row first with a positive
        // height, the other top row first with a negative height.
        const std::size_t rowBytes = static_cast<std::size_t>(RowBytes(width, depth));
        Bytes rowTop(rowBytes);
        Bytes rowBottom(rowBytes);
        for (std::size_t k = 0; k < rowBytes; ++k) {
            // The two multipliers give the rows different byte patterns, with values wrapping
            // modulo 256, so swapping the rows would show in the comparison.
            rowTop[k] = static_cast<std::uint8_t>(0x35 * k + 7);
            rowBottom[k] = static_cast<std::uint8_t>(0x5B * k + 101);
        }
        BmpFields f;
        f.biWidth = width;
        f.biBitCount = static_cast<std::uint16_t>(depth);
        if (depth <= 8) f.afterHeaders = SixteenEntries();
        // Up to 8 bits, the palette becomes exactly 2^depth entries of 4 bytes. At 1 bit it is cut
        // to 8 bytes, and at 8 bits it is padded to 1024 bytes with 0x40 entries. Above 8 bits it
        // is emptied.
        f.afterHeaders.resize(depth <= 8 ? std::size_t{4} << depth : 0, 0x40);
        f.biHeight = 2;
        f.pixelData = rowBottom;
        f.pixelData.insert(f.pixelData.end(), rowTop.begin(), rowTop.end());
        Bitmap bottomUp;
        ASSERT_EQ(ReadBmp(BuildBmp(f), bottomUp).result, ReadResult::kOk) << depth;

        // A negative height marks the rows as stored top-down; the report still gives the height
        // as 2.
        f.biHeight = -2;
        f.pixelData = rowTop;
        f.pixelData.insert(f.pixelData.end(), rowBottom.begin(), rowBottom.end());
        Bitmap topDown;
        const BmpReadReport r = ReadBmp(BuildBmp(f), topDown);
        ASSERT_EQ(r.result, ReadResult::kOk) << depth;
        EXPECT_TRUE(r.topDown);
        EXPECT_EQ(r.height, 2);
        // The strict reader does not take top-down files, and the report says so even though this
        // reader decodes them.
        EXPECT_FALSE(r.strictReaderAccepts);
        EXPECT_EQ(topDown.Height(), 2);
        EXPECT_EQ(topDown.pixels, bottomUp.pixels) << depth;
    }
}

TEST(WideReader, TwoBitPixelsAreHeldAtFourBits) {
    BmpFields f;
    f.biWidth = 5;
    f.biBitCount = 2;
    Bytes palette = SixteenEntries();
    // Keeping 16 bytes keeps exactly four 4-byte entries, the full palette for 2 bits.
    palette.resize(16);  // four entries
    f.afterHeaders = palette;
    // Five 2-bit pixels need 10 bits, so two bytes hold the data and two zero bytes pad the row to
    // 4. The first byte splits as 00 01 10 11, and the second starts with 10.
    f.pixelData = {0b00011011, 0b10000000, 0, 0};  // indices 0 1 2 3 2
    Bitmap b;
    const BmpReadReport r = ReadBmp(BuildBmp(f), b);
    ASSERT_EQ(r.result, ReadResult::kOk);
    EXPECT_EQ(r.bitsPerPixel, 2);
    EXPECT_EQ(r.paletteEntries, 4);
    // The bitmap is widened to 4 bits, and palette slots 4 to 15, which the file does not fill,
    // read as kTransparentWhite.
    EXPECT_EQ(b.BitDepth(), 4);
    EXPECT_EQ(Indices(b), std::vector<std::string>{"01232"});
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ(b.GetColor(i), kTransparentWhite) << i;
}

// An OS/2 core header: 16-bit sizes, 3-byte palette entries, as many as fit
// before the pixels.
Bytes Os2CoreFile(int depth, std::uint32_t paletteEntries, const Bytes& pixels) {
    Bytes out;
    // 26 is the 14-byte file header plus the 12-byte core header; three entries, for example, give
    // offBits 35.
    const std::uint32_t offBits = 26 + 3 * paletteEntries;
    Put16(out, kBmpSignature);
    Put32(out, offBits + static_cast<std::uint32_t>(pixels.size()));
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, kOs2CoreHeaderSize);
    // Width and height take 16 bits each in this header.
    Put16(out, 2);  // width
    Put16(out, 1);  // height
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(depth));
    for (std::uint32_t i = 0; i < paletteEntries; ++i) {
        const BgraPixel p = Entry(static_cast<int>(i));
        out.insert(out.end(), {p.blue, p.green, p.red});
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

TEST(WideReader, Os2CoreHeaders) {
    Bitmap b;
    // The two 8-bit pixels use two bytes, followed by two pad bytes. Index 3 lies past the three
    // stored entries, so it reads as kTransparentWhite.
    BmpReadReport r = ReadBmp(Os2CoreFile(8, 3, {2, 1, 0, 0}), b);
    ASSERT_EQ(r.result, ReadResult::kOk);
    EXPECT_EQ(r.headerKind, HeaderKind::kOs2Core);
    EXPECT_EQ(DescribeHeader(r), "OS/2 core (12 bytes)");
    EXPECT_EQ(r.paletteEntries, 3);
    EXPECT_FALSE(r.strictReaderAccepts);
    EXPECT_EQ(Indices(b), std::vector<std::string>{"21"});
    EXPECT_EQ(b.GetColor(3), kTransparentWhite);

    // Without a palette, the 24-bit pixels are read as blue, green, red triples, and the row's 6
    // bytes are padded to 8.
    r = ReadBmp(Os2CoreFile(24, 0, {1, 2, 3, 4, 5, 6, 0, 0}), b);
    ASSERT_EQ(r.result, ReadResult::kOk);
    EXPECT_EQ(b.GetPixel(0, 0), (BgraPixel{1, 2, 3, 0}));
    EXPECT_EQ(b.GetPixel(1, 0), (BgraPixel{4, 5, 6, 0}));
}

TEST(WideReader, Os2V2HeadersKeepTheirPaletteAfterThemselves) {
    // A 16-byte header: size, width, height, planes and depth only.
    Bytes out;
    Put16(out, kBmpSignature);
    Put32(out, 0);
    Put32(out, 0);
    // offBits 94 is the 14-byte file header, the 16-byte header and a 64-byte, 4-byte-per-entry
    // palette. The file-size field before it is left at 0.
    Put32(out, 14 + 16 + 64);
    Put32(out, 16);
    // Unlike the core header, width and height here take 32 bits each.
    Put32(out, 2);
    Put32(out, 1);
    Put16(out, 1);
    Put16(out, 4);
    const Bytes palette = SixteenEntries();
    out.insert(out.end(), palette.begin(), palette.end());
    // One byte gives the two 4-bit indices 5 and c, padded to a 4-byte row.
    out.insert(out.end(), {0x5C, 0, 0, 0});
    Bitmap b;
    const BmpReadReport r = ReadBmp(out, b);
    ASSERT_EQ(r.result, ReadResult::kOk);
    EXPECT_EQ(r.headerKind, HeaderKind::kOs2V2);
    // The 16-byte header has no compression field, so the reader reports none.
    EXPECT_EQ(r.compression, Compression::kNone);
    EXPECT_EQ(Indices(b), std::vector<std::string>{"5c"});
}

// A 1 x 1, 32-bit bit-field file: masks after a 40-byte header, or inside a
// longer one.
// A 1 x 1 bit-field file of 32 or 16 bits per pixel.
Bytes BitFieldsFile(std::uint32_t biSize, std::uint32_t compression,
                    const std::vector<std::uint32_t>& masks, std::uint32_t pixel, int depth = 32) {
    BmpFields f;
    f.biSize = biSize;
    f.biBitCount = static_cast<std::uint16_t>(depth);
    f.biCompression = compression;
    for (const std::uint32_t mask : masks)
        Put32(f.afterHeaders, mask);
    // With a 40-byte header the masks follow it, taking 4 bytes each. With a longer header they
    // fill its remaining biSize - 40 bytes, zero-padded: 124 gives 84 bytes, 56 fits four masks
    // exactly, and 52 fits three.
    f.afterHeaders.resize(biSize - 40 + (biSize == 40 ? masks.size() * 4 : 0), 0);
    // One 16-bit pixel is 2 bytes, so 2 more bytes pad the row to 4; a 32-bit pixel already fills
    // its row.
    if (depth == 16) {
        Put16(f.pixelData, pixel);
        Put16(f.pixelData, 0);  // row padding
    } else {
        Put32(f.pixelData, pixel);
    }
    return BuildBmp(f);
}

// 32-bit fields are scaled to 0..255 with rounding. 16-bit colour fields are
// read as the strict reader reads them (times 8); a 16-bit alpha field is
// scaled as at 32 bits.
TEST(WideReader, BitFields) {
    struct Case {
        const char* what;
        int depth;
        std::uint32_t biSize;
        std::uint32_t compression;
        std::vector<std::uint32_t> masks;
        std::uint32_t pixel;
        BgraPixel expected;  // blue, green, red, alpha
    };
    const std::uint32_t c3 = kCompressionBitFields;
    const std::uint32_t c6 = kCompressionAlphaBitFields;
    const std::vector<std::uint32_t> rgb8{0xFF0000, 0xFF00, 0xFF};
    const std::vector<std::uint32_t> argb8{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    const std::vector<std::uint32_t> argb1555{0x7C00, 0x3E0, 0x1F, 0x8000};
    // For "10-bit fields round", green 512 gives 512 × 255 / 1023 ≈ 127.6, which is 128, and blue
    // 1 gives 0. For "11-bit fields", 4 × 255 / 2047 ≈ 0.50 goes to 0 while 5 gives 0.62, which
    // goes to 1. In ARGB4444, red 15 becomes 240, which is 15 × 16 and not scaled to 255, while
    // alpha 7 becomes 7 × 255 / 15 = 119.
    const Case cases[] = {
        {"8-bit fields are exact", 32, 40, c3, rgb8, 0xAA123456, {0x56, 0x34, 0x12, 0}},
        {"x-b-g-r order",
         32,
         124,
         c3,
         {0xFF000000, 0xFF0000, 0xFF00, 0},
         0x11223344,
         {0x33, 0x22, 0x11, 0}},
        {"10-bit fields round",
         32,
         40,
         c3,
         {0x3FF00000, 0xFFC00, 0x3FF},
         (1023u << 20) | (512u << 10) | 1,
         {0, 128, 255, 0}},
        {"11-bit fields round",
         32,
         40,
         c3,
         {0xFFE00000, 0x1FFC00, 0x3FF},
         (4u << 21) | (5u << 10),
         {0, 1, 0, 0}},
        {"alpha mask of a 56-byte header", 32, 56, c3, argb8, 0x80102030, {0x30, 0x20, 0x10, 0x80}},
        {"fourth mask after a 40-byte header with compression 6",
         32,
         40,
         c6,
         argb8,
         0x80102030,
         {0x30, 0x20, 0x10, 0x80}},
        {"no alpha mask gives alpha 0", 32, 40, c3, rgb8, 0x80102030, {0x30, 0x20, 0x10, 0}},
        {"a 52-byte header has no alpha mask", 32, 52, c3, rgb8, 0x80102030, {0x30, 0x20, 0x10, 0}},
        {"a zero mask gives 0", 32, 40, c3, {0xFF0000, 0, 0xFF}, 0x00FFFFFF, {0xFF, 0, 0xFF, 0}},
        {"16-bit ARGB1555, opaque", 16, 124, c3, argb1555, 0xFC00, {0, 0, 248, 255}},
        {"16-bit ARGB1555, clear", 16, 124, c3, argb1555, 0x7C00, {0, 0, 248, 0}},
        {"16-bit ARGB4444 in a 56-byte header",
         16,
         56,
         c3,
         {0xF00, 0xF0, 0xF, 0xF000},
         0x7F00,
         {0, 0, 240, 119}},
        {"16-bit alpha after a 40-byte header with compression 6",
         16,
         40,
         c6,
         argb1555,
         0x801F,
         {248, 0, 0, 255}},
        {"16 bits, a 40-byte header with compression 3 has no alpha mask",
         16,
         40,
         c3,
         {0x7C00, 0x3E0, 0x1F},
         0x801F,
         {248, 0, 0, 0}},
        {"16 bits, a broken alpha mask gives 0",
         16,
         124,
         c3,
         {0x7C00, 0x3E0, 0x1F, 0xA000},
         0xFC00,
         {0, 0, 248, 0}},
        {"16 bits, only the low half of the alpha mask counts",
         16,
         124,
         c3,
         {0x7C00, 0x3E0, 0x1F, 0x80000000},
         0xFC00,
         {0, 0, 248, 0}},
    };
    for (const Case& c : cases) {
        Bitmap b;
        const BmpReadReport r =
            ReadBmp(BitFieldsFile(c.biSize, c.compression, c.masks, c.pixel, c.depth), b);
        ASSERT_EQ(r.result, ReadResult::kOk) << c.what;
        EXPECT_TRUE(r.hasMasks) << c.what;
        EXPECT_EQ(b.BitDepth(), c.depth) << c.what;
        EXPECT_EQ(b.GetPixel(0, 0), c.expected) << c.what;
        if (c.depth == 16) {
            // Only the low 16 bits of the alpha mask are reported at 16 bits: 0x80000000 becomes
            // 0, while 0xA000 is reported in full even though its alpha comes out 0.
            EXPECT_EQ(r.masks[3], c.masks.size() > 3 ? c.masks[3] & 0xFFFF : 0) << c.what;
        }
    }
}

// An 8-bit 2 x 2 file: full palette, a 4-byte gap, two 4-byte rows.
Bytes EightBitTwoByTwo() {
    BmpFields f;
    f.biWidth = 2;
    f.biHeight = 2;
    f.biBitCount = 8;
    f.afterHeaders = SixteenEntries();
    // Sixteen real entries, then 240 more filled with 0x11, complete the 1024-byte palette; the
    // last 4 bytes are a gap that the header's pixel offset skips.
    f.afterHeaders.resize(1024 + 4, 0x11);
    // Each row holds 2 index bytes plus 2 pad bytes; the bottom row, stored first, is 1 2 and the
    // top row is 3 4.
    f.pixelData = {1, 2, 0, 0, 3, 4, 0, 0};
    return BuildBmp(f);
}

TEST(WideReader, DamageSaysWhereTheFileEnds) {
    struct Case {
        std::size_t keep;  // bytes of the file kept
        FilePart endsIn;
        int rowsArrived;
        const char* text;
    };
    const Bytes whole = EightBitTwoByTwo();
    // The header is 54 bytes, so 64 kept bytes end 10 bytes into the palette and 1080 end 2 bytes
    // into the gap. Pixel data starts at 1082: 3 more bytes are less than a row, 4 complete one
    // row, and 7 still complete only one.
    const Case cases[] = {
        {54 + 10, FilePart::kPalette, 0, "file ends inside the palette (0 of 2 rows)"},
        {54 + 1024 + 2, FilePart::kGap, 0,
         "file ends inside the gap before the pixel data (0 of 2 rows)"},
        {54 + 1028 + 3, FilePart::kPixelData, 0, "file ends inside the pixel data (0 of 2 rows)"},
        {54 + 1028 + 4, FilePart::kPixelData, 1, "file ends inside the pixel data (1 of 2 rows)"},
        {54 + 1028 + 7, FilePart::kPixelData, 1, "file ends inside the pixel data (1 of 2 rows)"},
        {whole.size(), FilePart::kNothingMissing, 2, ""},
    };
    for (const Case& c : cases) {
        Bitmap b;
        const BmpReadReport r = ReadBmp(Bytes(whole.begin(), whole.begin() + c.keep), b);
        ASSERT_EQ(r.result, ReadResult::kOk) << c.keep;
        EXPECT_EQ(r.Damaged(), c.endsIn != FilePart::kNothingMissing) << c.keep;
        EXPECT_EQ(r.endsIn, c.endsIn) << c.keep;
        EXPECT_EQ(r.rowsArrived, c.rowsArrived) << c.keep;
        EXPECT_EQ(DescribeDamage(r), c.text) << c.keep;

        // Whole files asked for: refused with the same report, no image kept.
        const bool damaged = c.endsIn != FilePart::kNothingMissing;
        Bitmap refused;
        const BmpReadReport strict = ReadBmp(Bytes(whole.begin(), whole.begin() + c.keep), refused,
                                             ReadOptions{.allowTruncated = false});
        EXPECT_EQ(strict.result, damaged ? ReadResult::kDamaged : ReadResult::kOk) << c.keep;
        EXPECT_EQ(strict.rowsArrived, c.rowsArrived) << c.keep;
        EXPECT_EQ(DescribeRefusal(strict), c.text) << c.keep;
        if (damaged) {
            // A refused read leaves the bitmap with one pixel, not the four the file describes.
            EXPECT_EQ(refused.pixels.size(), 1u) << c.keep;
        }

        // info's inspection of the file, which decodes nothing, says the same.
        TempDir dir;
        const std::string path = dir.File("cut.bmp");
        WriteFileBytes(path, Bytes(whole.begin(), whole.begin() + c.keep));
        const FileHandle stream = OpenForReading(path.c_str());
        // Inspecting the stream with default options must place the cut in the same file part and
        // count the same rows as a full read.
        const BmpReadReport inspected = InspectBmpStream(stream.get(), {});
        EXPECT_EQ(inspected.result, ReadResult::kOk) << c.keep;
        EXPECT_EQ(inspected.endsIn, c.endsIn) << c.keep;
        EXPECT_EQ(inspected.rowsArrived, c.rowsArrived) << c.keep;
    }

    Bitmap b;
    const Bytes masksCut = BitFieldsFile(40, kCompressionBitFields, {0xFF0000, 0xFF00, 0xFF}, 0);
    // 60 bytes ends 6 bytes into the 12 mask bytes that follow the 40-byte header.
    EXPECT_EQ(ReadBmp(Bytes(masksCut.begin(), masksCut.begin() + 60), b).endsIn, FilePart::kMasks);
    const Bytes headerCut = BitFieldsFile(124, kCompressionBitFields, {0xFF0000, 0xFF00, 0xFF}, 0);
    // A 124-byte header needs 14 + 124 = 138 bytes, so a cut at 100 falls inside the header
    // itself.
    EXPECT_EQ(ReadBmp(Bytes(headerCut.begin(), headerCut.begin() + 100), b).endsIn,
              FilePart::kHeader);
}

// The caller's pixel limit: an image over it is refused before it is
// allocated, the report giving both numbers.
TEST(WideReader, ThePixelLimitIsTheCallers) {
    Bitmap b;
    const BmpReadReport over = ReadBmp(EightBitTwoByTwo(), b, ReadOptions{.maxPixels = 3});
    EXPECT_EQ(over.result, ReadResult::kTooLarge);
    EXPECT_EQ(over.pixelLimit, 3);
    EXPECT_EQ(DescribeRefusal(over), "2 x 2 is 4 pixels, more than the limit of 3");
    EXPECT_EQ(b.pixels.size(), 1u);
    // The limit is inclusive: a limit of exactly 4 pixels lets the 2 × 2 image through.
    EXPECT_EQ(ReadBmp(EightBitTwoByTwo(), b, ReadOptions{.maxPixels = 4}).result, ReadResult::kOk);
    // Above kMaxPixels is kMaxPixels.
    EXPECT_EQ(ReadBmp(EightBitTwoByTwo(), b, ReadOptions{.maxPixels = INT64_MAX}).pixelLimit,
              kMaxPixels);
}

TEST(WideReader, ReadsFromAPathAsFromMemory) {
    TempDir dir;
    const std::string path = dir.File("in.bmp");
    const Bytes file = EightBitTwoByTwo();
    WriteFileBytes(path, file);
    Bitmap fromPath;
    Bitmap fromMemory;
    EXPECT_EQ(ReadBmpFile(path.c_str(), fromPath).result, ReadResult::kOk);
    EXPECT_EQ(ReadBmp(file, fromMemory).result, ReadResult::kOk);
    EXPECT_EQ(fromPath.pixels, fromMemory.pixels);
}

}  // namespace
}  // namespace bmpfx
