// The header checks of Bitmap::ReadFromFile, the exports' reader, as one
// function, so that the wide reader can say whether that reader takes a file.
// Private to the BMP codec.
#pragma once

#include <cstdio>
#include <optional>

#include <bmpfx/bmp/format.h>
#include <bmpfx/bmp/read_result.h>

namespace bmpfx {

// The first refusal of the strict reader for a file whose 54 header bytes
// decode to these records, in the reader's order: compression, depth, size,
// limits. kOk when it reads the file (memory permitting).
ReadResult CheckStrictHeaders(const BitmapFileHeader& file, const BitmapInfoHeader& info);

struct ImageSize {
    int width = 0;
    int height = 0;
};

// The size of the bitmap that Bitmap::Read(stream) loads from the file at the
// start of `stream`, read from its headers before it is loaded; the stream is
// then back at its start. Nothing for headers that reader refuses, and for a
// stream that cannot go back.
std::optional<ImageSize> PeekStrictSize(std::FILE* stream);

}  // namespace bmpfx
