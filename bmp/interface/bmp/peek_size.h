// The size of the image in a BMP file, from its headers alone, so that work
// on the image can start while the file loads. Private to the toolkit.
#pragma once

#include <cstdio>
#include <optional>

namespace bmpfx {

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
