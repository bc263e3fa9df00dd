// The 54 header bytes at the start of a BMP file: where each field of the two
// header records lies. The reader, the writer and the raw header reading all
// go through this one description.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include <bmpfx/bmp/format.h>

namespace bmpfx {

// Sets each field of the two records whose bytes lie wholly inside `bytes`
// (the start of a file); a field the bytes end before or inside keeps its value.
void DecodeHeaders(std::span<const std::uint8_t> bytes, BitmapFileHeader& file,
                   BitmapInfoHeader& info);

// The two records as they are stored.
std::array<std::uint8_t, kHeadersSize> EncodeHeaders(const BitmapFileHeader& file,
                                                     const BitmapInfoHeader& info);

}  // namespace bmpfx
