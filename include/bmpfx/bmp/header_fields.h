// Looking into a BMP file without loading its image: the file header, the info
// header, and the colour depth.
#pragma once

#include <cstdint>

#include <bmpfx/bmp/format.h>
#include <bmpfx/bmp/read_result.h>

namespace bmpfx {

/// The first 14 bytes of the file as a file header; the signature is not
/// checked. bfType is 0 when the file cannot be opened. Fields that the file
/// does not hold in full keep their initial values.
BitmapFileHeader ReadBitmapFileHeader(const char* path);

/// The 40 bytes after the file header as an info header, nothing checked.
/// A file that cannot be opened gives the initial record, with no other sign;
/// fields that the file does not hold in full keep their initial values.
BitmapInfoHeader ReadBitmapInfoHeader(const char* path);

/// biBitCount of the file's info header: 0 when the file cannot be opened or
/// ends before that field.
int FileBitDepth(const char* path);

/// What Bitmap::ReadFromFile, the exports' reader, makes of the file, judged
/// from its first 54 bytes without loading the image: kOk when it opens,
/// reads, starts with the signature, holds both headers and passes that
/// reader's header checks, which is when the reader loads the file (a file
/// that ends early included) unless memory runs out; otherwise the reason
/// that reader gives. An image of more than `maxPixels` pixels is kTooLarge,
/// which that reader itself refuses only above kMaxPixels.
ReadResult CheckStrictRead(const char* path, std::int64_t maxPixels = kMaxPixels);

}  // namespace bmpfx
