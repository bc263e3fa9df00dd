// Conversion of the exports' UTF-16 paths to the multibyte paths that the
// toolkit opens files with, and to the form a message shows them in.
#pragma once

#include <optional>
#include <string>

#include <bmpfx/bmpfx.h>

namespace bmpfx {

struct ExportPath {
    std::string opened;  // what the file is opened by
    std::string shown;   // what "Error loading image: %s" shows
};

// Nothing for a null path. Elsewhere than on Windows, the path in the
// multibyte encoding of the current locale (c16rtomb), shown as it is. On
// Windows, the UTF-8 path that opens the file by its UTF-16 name, shown in
// the ANSI code page. A path that cannot be converted, such as one with an
// unpaired surrogate, is opened as the empty path, which no file has.
std::optional<ExportPath> NarrowPath(const bmpfx_char16* wide);

}  // namespace bmpfx
