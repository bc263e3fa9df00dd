// What a read of a BMP file gives: an image, or the reason there is none.
#pragma once

#include <cstdint>

#include <bmpfx/limits.h>

namespace bmpfx {

// Why a read gave no image. ReadFromFile folds all of these into false; the
// program uses them to tell the user what is wrong with a file. The wide
// reader gives the same reasons, and DescribeRefusal there gives the detail.
enum class ReadResult : int {
    kOk,
    kCannotOpen,              // the file could not be opened
    kNotBmp,                  // the first two bytes are not "BM"; the bitmap is unchanged
    kTruncatedHeader,         // the file ends inside the 54 header bytes
    kUnsupportedCompression,  // run-length, or bit fields at a depth other than 16
    kUnsupportedDepth,        // biBitCount not 1, 4, 8, 16, 24 or 32
    kBadDimensions,           // width or height below 1 (top-down files included)
    kTooLarge,                // the pixel data would not fit the limits, or memory ran out
    // Refusals of the wide reader (bmp/wide_reader.h) alone.
    kTopDownRunLength,  // run-length data in a top-down file, which the format does not allow
    kBadBitFields,      // a bit-field mask whose bits are not contiguous
    kDamaged,           // the file ends before its pixels do, and the read asked for whole files
};

// A short English phrase for a read result ("not a BMP file", ...).
const char* Describe(ReadResult result);

}  // namespace bmpfx
