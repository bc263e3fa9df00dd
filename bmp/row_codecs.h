// The codec's own entries to the row codecs: the indexed encoders, whose one
// nearest-colour matcher serves every row of a file, and decoders the Bitmap
// API lacks. Private to the BMP codec.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// Stored rows of indices (1, 2, 4 or 8 bits) straight into stored 24-bit
// rows: the bytes WriteRow24 writes of the row ReadRow1, ReadTwoBitRow,
// ReadRow4 or ReadRow8 decodes, without the pixels between.
class IndexedToBgr {
  public:
    // For rows of `bits`-bit indices decoded into `bitmap`, with its depth and
    // palette; nothing for another depth.
    static std::optional<IndexedToBgr> For(const Bitmap& bitmap, int bits);

    // Converts the first `width` pixels of `row`, writing 3 x width bytes.
    void Convert(const std::uint8_t* row, std::uint8_t* out, std::size_t width) const;

  private:
    int bits_ = 8;
    // Each index's colour as stored: blue, green and red from the low byte up.
    std::array<std::uint32_t, 256> colours_{};
};

}  // namespace bmpfx
