// The pieces of the BMP reader and writer that plug into their framing: gap
// skipping, the palette section of the indexed depths and the 16-bit section.
// Private to the bitmap layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "bitmap/bitmap.h"

namespace bmpfx {

// Discards count bytes with the outcome of one ReadExactly of count bytes
// (nothing is read once the stream is at its end), through a fixed scratch
// buffer: a gap field of a hostile header can ask for 2 GiB.
bool SkipBytes(std::uint32_t count, std::FILE* stream);

// Writes size bytes; false when any of them did not reach the stream. The
// error indicator is consulted as well as the count, because an unbuffered
// stream can report a failed write as complete.
bool WriteBytes(const void* data, std::size_t size, std::FILE* stream);

// Reads storedBytes / 4 palette entries (at most the palette's size) and turns
// every entry after them white with alpha 0. The bitmap holds its default
// palette of 2^bitDepth entries on entry.
void ReadPaletteSection(Bitmap& bitmap, std::int32_t storedBytes, std::FILE* stream);
// Writes all 2^bitDepth entries as held; false when a byte cannot be written.
bool WritePaletteSection(const Bitmap& bitmap, std::FILE* stream);

// Reads the masks (when bitFields), skips the gap and decodes every row of a
// 16-bit file into the bitmap, which already has its size. `row` is scratch
// of RowBytes(width, 16) bytes.
void ReadSixteenBitSection(Bitmap& bitmap, bool bitFields, std::int32_t gap,
                           std::span<std::uint8_t> row, std::FILE* stream);
// Writes the 5-6-5 masks and every row; false when a byte cannot be written.
bool WriteSixteenBitSection(const Bitmap& bitmap, std::FILE* stream);

}  // namespace bmpfx
