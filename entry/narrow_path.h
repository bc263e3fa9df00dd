// Conversion of the exports' UTF-16 paths to the multibyte paths that the
// toolkit opens files with.
#pragma once

#include <optional>
#include <string>

namespace bmpfx {

// Nothing for a null path. Otherwise the path in the multibyte encoding of
// the current locale (c16rtomb); a path that cannot be converted, such as one
// with an unpaired surrogate, gives the empty path, which no file has.
std::optional<std::string> NarrowPath(const char16_t* wide);

}  // namespace bmpfx
