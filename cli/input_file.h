// Reading an input bitmap with a reason a person can act on.
#pragma once

#include <optional>
#include <string>

#include "bitmap/bitmap.h"

namespace bmpfx::cli {

// Loads the file into `bitmap`; on failure gives the reason ("no such file or
// directory", "is a folder", "not a BMP file", ...).
std::optional<std::string> ReadInputFile(const std::string& path, Bitmap& bitmap);

}  // namespace bmpfx::cli
