// The program's limit on the pixels of an image it reads: --max-pixels N, or
// else the BMPFX_MAX_PIXELS environment variable, N from 1 to 2^28 (the
// default). An image over it is refused before its pixels are allocated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <bmpfx/bmp/wide_reader.h>

#include "arguments.h"

namespace bmpfx::cli {

inline constexpr std::string_view kMaxPixelsOption = "--max-pixels";
inline constexpr const char* kMaxPixelsVariable = "BMPFX_MAX_PIXELS";

// The limit the command line, or else the environment, sets; kMaxPixels when
// neither does. A value that is not a whole number from 1 to 2^28 is a usage
// problem, set in `problem`, naming where the value came from.
std::optional<std::int64_t> MaxPixels(const Arguments& args, std::string& problem);

// How a command reads its inputs: --allow-truncated, and the limit MaxPixels
// gives (which RunCommand has checked).
ReadOptions InputReadOptions(const Arguments& args);

}  // namespace bmpfx::cli
