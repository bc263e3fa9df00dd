// The writer's entry to the indexed row encoders: one nearest-colour matcher
// serves every row of a file. Private to the BMP codec.
#pragma once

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

}  // namespace bmpfx
