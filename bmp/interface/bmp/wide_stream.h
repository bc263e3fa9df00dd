// The wide reader from a stream: the file decoded a band of rows at a time as
// it is read, never held whole. Private to the toolkit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/wide_reader.h>

namespace bmpfx {

// What ReadBmp gives for the bytes the stream holds from where it stands
// (the start of the file) to its end. kCannotOpen when the first read fails.
BmpReadReport ReadBmpStream(std::FILE* stream, Bitmap& bitmap, const ReadOptions& options = {});

// The report ReadBmpStream would give, its pixels never decoded and its image
// never allocated: the headers, and what of the pixel data the file holds (a
// run-length stream is walked to its end). For a regular file the size tells,
// without reading the rows; other streams are read to their end through a
// small buffer.
// `head` holds the file's first bytes, read from the stream already; the
// stream stands after them.
BmpReadReport InspectBmpStream(std::FILE* stream, std::span<const std::uint8_t> head,
                               const ReadOptions& options = {});

}  // namespace bmpfx
