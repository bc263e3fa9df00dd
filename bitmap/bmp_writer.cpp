// Placeholder until the writer lands.
#include "bitmap/bitmap.h"

namespace bmpfx {
bool Bitmap::WriteToFile(const char*) { return false; }
bool Bitmap::Write(std::FILE*) { return false; }
}  // namespace bmpfx
