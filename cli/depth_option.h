#pragma once

#include <optional>
#include <string>

#include "arguments.h"

namespace bmpfx::cli {

// The value of --depth: nothing when absent, 0 when it is not one of 1, 4, 8,
// 16, 24 and 32.
std::optional<int> DepthOption(const Arguments& args);
// The usage problem of a --depth that DepthOption gives 0 for, showing the value.
std::string DepthProblem(const Arguments& args);

}  // namespace bmpfx::cli
