// Placeholder until the reader lands.
#include "bitmap/bitmap.h"
#include "bitmap/bmp_format.h"

namespace bmpfx {
const char* Describe(ReadResult) { return "unreadable"; }
ReadResult Bitmap::Read(const char*) { return ReadResult::kCannotOpen; }
ReadResult Bitmap::Read(std::FILE*) { return ReadResult::kCannotOpen; }
}  // namespace bmpfx
