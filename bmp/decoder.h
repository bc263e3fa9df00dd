// The one BMP decoder: headers, sections and pixel rows, under a reader's
// policy. The wide reader and the exports' reader are this decoder with
// kWidePolicy and kStrictPolicy. Private to the BMP codec.
#pragma once

#include <cstdint>
#include <span>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/wide_reader.h>

#include "byte_source.h"
#include "read_policy.h"

namespace bmpfx {

// The report of the headers at the start of `source`, nothing decoded:
// result is kOk when the policy reads the file (memory permitting), otherwise
// the reason it does not. strictReaderAccepts is set once the signature is read.
BmpReadReport ReadBmpHeaders(ByteSource& source, const ReadPolicy& policy);

// Decodes the file into `bitmap` under `policy`, as wide_reader.h says of
// ReadBmp. Every refusal but kNotBmp leaves the bitmap 1 x 1 at 1 bit per pixel.
BmpReadReport DecodeBmp(ByteSource& source, const ReadPolicy& policy, Bitmap& bitmap);

}  // namespace bmpfx
