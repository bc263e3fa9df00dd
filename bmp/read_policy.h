// What each of the toolkit's two BMP readers takes. There is one decoder; a
// policy says which of the variants it knows a reader accepts, and each rule
// that narrows the wide reader is there for the exports' reader
// (Bitmap::ReadFromFile), whose callers rely on the files it refuses and on
// the pixels it gives.
#pragma once

namespace bmpfx {

struct ReadPolicy {
    // OS/2 core (12-byte) and OS/2 2.x headers are read by their own layout.
    // Without it every info header is read as the 40-byte layout, whatever its
    // size field says, and a file shorter than 54 bytes ends inside the
    // headers: the exports have always read OS/2 files this way.
    bool headerVariants = true;
    // Run-length compression (RLE8, RLE4, OS/2 RLE24). Without it, refused as
    // an unsupported compression before the depth is looked at.
    bool runLength = true;
    // Bit fields at 32 bits, and compression 6 (bit fields with alpha).
    // Without it, bit fields are taken at 16 bits alone; other uses are
    // refused as an unsupported compression before the depth is looked at.
    bool wideBitFields = true;
    // 2 bits per pixel, held at 4 bits. Without it, an unsupported depth.
    bool twoBitPixels = true;
    // A negative height stores the rows top-down. Without it, a bad size.
    bool topDown = true;
    // The alpha mask of a 16-bit bit-field file. Without it, 16-bit files
    // load with alpha 0, as the exports have always given them.
    bool sixteenBitAlpha = true;
};

// The wide reader: every variant that common programs write.
inline constexpr ReadPolicy kWidePolicy{};

// The exports' reader: uncompressed files at 1, 4, 8, 16, 24 and 32 bits,
// and 16-bit bit fields, bottom-up, read as 40-byte headers.
inline constexpr ReadPolicy kStrictPolicy{
    .headerVariants = false,
    .runLength = false,
    .wideBitFields = false,
    .twoBitPixels = false,
    .topDown = false,
    .sixteenBitAlpha = false,
};

}  // namespace bmpfx
