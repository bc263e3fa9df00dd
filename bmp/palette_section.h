// Writing the colour table of 1-, 4- and 8-bit files.
#pragma once

#include <cstdint>
#include <cstdio>

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx {

// Writes all 2^bitDepth entries as held; false when a byte cannot be written.
bool WritePaletteSection(const Bitmap& bitmap, std::FILE* stream);

}  // namespace bmpfx
