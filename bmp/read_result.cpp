// The phrases the program prints after a file name when a read gives no image.
#include <bmpfx/bmp/read_result.h>

namespace bmpfx {

// Gives a fixed phrase for each result. The strings are literals, so the pointer stays valid for
// the whole program and the caller never frees it.
const char* Describe(ReadResult result) {
    switch (result) {
        case ReadResult::kOk:
            return "loaded";
        case ReadResult::kCannotOpen:
            return "cannot be opened";
        case ReadResult::kNotBmp:
            return "not a BMP file";
        case ReadResult::kTruncatedHeader:
            return "file ends inside the headers";
        case ReadResult::kUnsupportedCompression:
            return "unsupported compression (run-length or bit fields)";
        case ReadResult::kUnsupportedDepth:
            return "unsupported bit depth";
        case ReadResult::kBadDimensions:
            // Names top-down files because the strict policy refuses a negative height as a bad
            // size rather than reading its rows top-down.
            return "width or height below 1 (top-down files are not supported)";
        case ReadResult::kTooLarge:
            return "image too large";
        case ReadResult::kTopDownRunLength:
            return "run-length data in a top-down file";
        case ReadResult::kBadBitFields:
            return "bit-field masks are not contiguous";
        case ReadResult::kDamaged:
            return "file ends before its pixel data does";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer.
    // With no default in the switch, compilers can warn when an enumerator lacks a case.
    return "unknown read result";
}

}  // namespace bmpfx
