// Run-length pixel data: 8-bit and 4-bit indices, and 24-bit colours.
// Private to the BMP codec.
#pragma once

#include <cstdint>
#include <span>

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx {

enum class RunLengthFormat { kRle8, kRle4, kRle24 };

struct RunLengthOutcome {
    enum class End { kEndOfBitmap, kCut, kNoEndOfBitmap } end = End::kEndOfBitmap;
    int rowsArrived = 0;  // rows the stream finished, up to the bitmap's height
};

// Decodes the stream into the bitmap, whose size, depth and palette are set
// and whose pixels already hold the fill. Stored rows run bottom-up. Runs and
// deltas that pass the row end or the last row are clipped, never wrapped;
// the stream ends at the end-of-bitmap code or at the end of `stream`.
// Time grows with the stream's length and the pixels it sets, never with
// the distance a delta jumps.
RunLengthOutcome DecodeRunLength(RunLengthFormat format, std::span<const std::uint8_t> stream,
                                 Bitmap& bitmap);

// What DecodeRunLength would give for an image `height` rows tall, as wide as
// the bitmap and with its palette, setting no pixel: the bitmap may be one
// row tall.
RunLengthOutcome WalkRunLength(RunLengthFormat format, std::span<const std::uint8_t> stream,
                               const Bitmap& bitmap, int height);

}  // namespace bmpfx
