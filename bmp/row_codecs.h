// The codec's own entries to the row codecs: the indexed encoders, whose one
// nearest-colour matcher serves every row of a file, and decoders the Bitmap
// API lacks. Private to the BMP codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <bmpfx/bitmap/bitmap.h>

#include "palette_matcher.h"

namespace bmpfx {

// Encodes row y at the bitmap's depth (1, 4 or 8 bits) with the results of
// WriteRow1, WriteRow4 or WriteRow8; false for any other depth.
bool WriteIndexedRow(const Bitmap& bitmap, PaletteMatcher& matcher, std::span<std::uint8_t> row,
                     int y);

// Decodes a row of 2-bit indices (four pixels a byte, the first in the two
// most significant bits) into row y, with the colours GetColor gives; false,
// touching nothing, when the buffer is too short or y is outside the grid.
bool ReadTwoBitRow(Bitmap& bitmap, std::span<const std::uint8_t> row, int y);

// Decodes `width` stored 24-bit pixels into `out` as ReadRow24 decodes them
// into a fresh bitmap's row, whose alpha is 0, without reading `out` first.
void DecodeFreshRow24(const std::uint8_t* row, BgraPixel* out, std::size_t width);

}  // namespace bmpfx
