// Reading an input with a reason a person can act on. Each input is opened
// once and read whole into memory, so "-" and pipes work as well as files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>

#include "bmp/whole_file.h"

namespace bmpfx::cli {

// The bytes of an input, as read.
using InputBytes = FileBytes;

// The bytes of `path` ("-" for standard input); on failure nothing, and the
// reason ("no such file or directory", "is a folder", ...). More than 4 GiB
// is refused.
std::optional<InputBytes> ReadInputBytes(const std::string& path, std::string& reason);

// Loads the file into `bitmap`; on failure gives the reason ("no such file or
// directory", "is a folder", "not a BMP file", ...). A damaged file, one that
// ends before its pixels do, is refused with where it ends unless
// `allowTruncated`, which keeps what arrived.
std::optional<std::string> ReadInputFile(const std::string& path, Bitmap& bitmap,
                                         bool allowTruncated);

}  // namespace bmpfx::cli
