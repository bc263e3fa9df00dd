// The wide BMP reader: every BMP variant that common programs write, from a
// path or from bytes in memory, with a report of what the file is and of any
// damage.
//
// Beside what Bitmap::ReadFromFile takes, it reads:
//  - run-length files, 8 and 4 bits per pixel (and OS/2 24-bit run lengths);
//  - top-down files (negative height) at every uncompressed depth;
//  - OS/2 core headers (12 bytes, 3-byte palette entries) and OS/2 2.x
//    headers (16 to 64 bytes, palette after the header);
//  - 2 bits per pixel, held as a 4-bit bitmap whose entries past the fourth
//    are white with alpha 0;
//  - 32-bit bit fields (compression 3, and 6 with an alpha mask), any
//    contiguous masks, each field scaled to 0..255 with rounding;
//  - the alpha field of 16-bit bit-field files (ARGB1555, ARGB4444), scaled
//    in the same way; their colour fields are read as the strict reader reads
//    them. A zero or broken alpha mask gives alpha 0, as the strict reader
//    gives for every 16-bit file.
// Every file the strict reader accepts decodes to the same pixels, palette,
// depth and resolution, except OS/2 2.x files, whose palette is read where
// their own header says it is, and 16-bit files with an alpha mask.
//
// A file that ends early, or whose run-length stream stops before its
// end-of-bitmap code, still gives an image: the result is kOk and the report
// says where the file ends and how many rows arrived. Rows that never arrive
// keep the fill: white with alpha 0 for uncompressed files (the last value
// read, at 16 bits, as the strict reader does), palette entry 0 for
// run-length files.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/format.h>
#include <bmpfx/bmp/read_result.h>

namespace bmpfx {

// The info header's variant, told by its size.
enum class HeaderKind {
    kNone,     // the file ends before the header size
    kOs2Core,  // 12 bytes: 16-bit sizes, 3-byte palette entries
    kWindows,  // 40, 52, 56, 108 or 124 bytes
    kOs2V2,    // any other size from 16 to 64 bytes; palette after the header
    kOther,    // any other size: read as a 40-byte header with the palette at 54
};

// How the pixel data is stored, from the compression field and the header kind.
enum class Compression {
    kNone,            // 0
    kRle8,            // 1
    kRle4,            // 2
    kBitFields,       // 3 in a Windows header
    kHuffman,         // 3 in an OS/2 2.x header (refused)
    kJpeg,            // 4 in a Windows header (refused)
    kRle24,           // 4 in an OS/2 2.x header
    kPng,             // 5 (refused)
    kAlphaBitFields,  // 6
    kUnknown,         // anything else (refused)
};

// Where a file that ends early ends.
enum class FilePart {
    kNothingMissing,
    kHeader,     // inside an info header longer than 40 bytes
    kPalette,    // inside the colour table
    kMasks,      // inside the bit-field masks after a 40-byte header
    kGap,        // between the palette or masks and the pixel data
    kPixelData,  // inside the rows, or the run-length stream
};

// How a file that still gave an image is damaged.
enum class Damage {
    kNone,
    kFileEnds,       // the file ends before everything its headers describe
    kStreamCut,      // the run-length stream ends inside a code
    kNoEndOfBitmap,  // the run-length stream ends after a whole code, with no end-of-bitmap code
};

// What the wide reader found: the outcome, the headers as stored, the kind of
// file, and any damage.
struct BmpReadReport {
    // kOk when the bitmap holds the image, damaged or not; otherwise why not.
    // kNotBmp leaves the bitmap as it was; every other refusal leaves it
    // 1 x 1 at 1 bit per pixel, as the strict reader does.
    ReadResult result = ReadResult::kCannotOpen;

    // The two records as stored, each field that the file holds in full.
    BitmapFileHeader file;
    BitmapInfoHeader info;

    // What the headers say, once the signature and header size are read.
    HeaderKind headerKind = HeaderKind::kNone;
    Compression compression = Compression::kNone;
    int bitsPerPixel = 0;  // as stored; the bitmap holds 2 bits as 4
    std::int32_t width = 0;
    std::int32_t height = 0;  // rows, always positive once read
    bool topDown = false;
    // Red, green, blue and alpha masks of a bit-field file (at 16 bits, their
    // low halves); the alpha mask is 0 where the file has none. hasMasks is
    // false for other files.
    bool hasMasks = false;
    std::array<std::uint32_t, 4> masks{};
    int paletteEntries = 0;  // colour table entries read from the file
    // Whether Bitmap::ReadFromFile, the exports' reader, takes this file.
    bool strictReaderAccepts = false;

    // Damage, when the file gave an image all the same.
    Damage damage = Damage::kNone;
    FilePart endsIn = FilePart::kNothingMissing;
    int rowsArrived = 0;  // whole rows decoded from the file; height when nothing is missing

    // The most pixels the read took (ReadOptions::maxPixels, at most
    // kMaxPixels); an image above it is kTooLarge.
    std::int64_t pixelLimit = kMaxPixels;

    // Whether the file gave an image with something missing.
    bool Damaged() const { return damage != Damage::kNone; }
};

// What a read may cost, set by its caller.
struct ReadOptions {
    // An image of more pixels is refused as kTooLarge before its pixels are
    // allocated. A value above kMaxPixels is kMaxPixels; below 1, 1.
    std::int64_t maxPixels = kMaxPixels;
    // With it, a damaged file gives what arrived: kOk, and the report says
    // what is missing. Without it, a damaged file is refused as kDamaged, the
    // report saying what is missing; an uncompressed file whose size is known
    // (bytes in memory, a regular file) is refused from its size before its
    // pixels are allocated, so a header alone never costs its image.
    bool allowTruncated = true;
};

// Reads a BMP file from its bytes. Never reads outside them, and allocates at
// most the image the headers describe (within options.maxPixels) and small
// tables.
BmpReadReport ReadBmp(std::span<const std::uint8_t> bytes, Bitmap& bitmap,
                      const ReadOptions& options = {});

// Reads the file at `path` (in one piece, into memory) and then as ReadBmp.
// kCannotOpen when it cannot be opened or read.
BmpReadReport ReadBmpFile(const char* path, Bitmap& bitmap, const ReadOptions& options = {});

// "OS/2 core (12 bytes)", "Windows (124 bytes)", "OS/2 2.x (64 bytes)", ...
std::string DescribeHeader(const BmpReadReport& report);
// "none", "RLE8", "RLE4", "bit fields", "alpha bit fields", "OS/2 Huffman",
// "JPEG", "PNG", "OS/2 RLE24", "unknown (7)".
std::string DescribeCompression(const BmpReadReport& report);
// Why the file gave no image, naming what it is ("embedded PNG image is not
// supported", "compression 2 (RLE4) at 8 bits per pixel", "16384 x 16385 is
// 268451840 pixels, more than the limit of 268435456", and for kDamaged what
// DescribeDamage says); empty for kOk.
std::string DescribeRefusal(const BmpReadReport& report);
// What is missing from a damaged file: "file ends inside the pixel data
// (12 of 64 rows)", "file ends inside the palette (0 of 64 rows)",
// "run-length data has no end-of-bitmap code (64 of 64 rows)"; empty when
// the file is whole.
std::string DescribeDamage(const BmpReadReport& report);

}  // namespace bmpfx
