// The pixel section of 16-bit files, with its bit-field masks, both ways.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx {

// Reads the masks (when bitFields), skips the gap and decodes every row of a
// 16-bit file into the bitmap, which already has its size. `row` is scratch
// of RowBytes(width, 16) bytes.
void ReadSixteenBitSection(Bitmap& bitmap, bool bitFields, std::int32_t gap,
                           std::span<std::uint8_t> row, std::FILE* stream);
// Writes the 5-6-5 masks and every row; false when a byte cannot be written.
bool WriteSixteenBitSection(const Bitmap& bitmap, std::FILE* stream);

}  // namespace bmpfx
