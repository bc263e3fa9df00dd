// Output names: what the program writes, and where (support/output_file.h
// writes a file so that a failed or interrupted run never leaves a
// half-written one behind).
#pragma once

#include <optional>
#include <string>

#include "support/output_file.h"

namespace bmpfx::cli {

// "OUT names a PNG file, but bmpfx writes only BMP files" when `out` ends in
// .png, .jpg, .jpeg, .gif, .tif, .tiff or .webp, in any letter case: a BMP
// under such a name would fool whoever opens it.
std::optional<std::string> OtherFormatOutput(const std::string& out);

}  // namespace bmpfx::cli
