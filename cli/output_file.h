// Output names: what the program writes, and where (support/output_file.h
// writes a file so that a failed or interrupted run never leaves a
// half-written one behind).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "support/output_file.h"

namespace bmpfx::cli {

// "OUT names a PNG file, but bmpfx writes only BMP files" when `out` ends in
// .png, .jpg, .jpeg, .gif, .tif, .tiff or .webp, in any letter case: a BMP
// under such a name would fool whoever opens it.
std::optional<std::string> OtherFormatOutput(const std::string& out);

// Writes `out` with `produce` as WriteOutputFile does, reading `in` as it
// goes, and gives the exit code. A failure is reported on standard error as
// "cannot read IN: REASON" when `produce` set `readFailure` (the input could
// not be read part-way through), and as "cannot write OUT: REASON"
// otherwise; either way `out` is left as it was.
int WriteOutputReading(
    const std::string& in, const std::string& out, bool sync,
    const std::function<bool(const char* path, std::string& readFailure)>& produce);

}  // namespace bmpfx::cli
