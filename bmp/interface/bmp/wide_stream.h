// The wide reader from a stream: the file decoded a band of rows at a time as
// it is read, never held whole. Private to the toolkit.
#pragma once

#include <cstdio>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/wide_reader.h>

namespace bmpfx {

// What ReadBmp gives for the bytes the stream holds from where it stands
// (the start of the file) to its end. kCannotOpen when the first read fails.
BmpReadReport ReadBmpStream(std::FILE* stream, Bitmap& bitmap);

}  // namespace bmpfx
