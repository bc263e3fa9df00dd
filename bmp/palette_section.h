// The colour table of 1-, 4- and 8-bit files, both ways.
#pragma once

#include <cstdint>
#include <cstdio>

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx {

// Reads storedBytes / 4 palette entries (at most the palette's size) and turns
// every entry after them white with alpha 0. The bitmap holds its default
// palette of 2^bitDepth entries on entry.
void ReadPaletteSection(Bitmap& bitmap, std::int32_t storedBytes, std::FILE* stream);
// Writes all 2^bitDepth entries as held; false when a byte cannot be written.
bool WritePaletteSection(const Bitmap& bitmap, std::FILE* stream);

}  // namespace bmpfx
