// A command line for CreateProcessW, from the program's UTF-8 arguments.
#pragma once

#include <string>
#include <vector>

namespace bmpfx {

// The arguments, each quoted so that the C runtime and CommandLineToArgvW
// split the line back into them.
std::wstring CommandLineOf(const std::vector<std::string>& args);

}  // namespace bmpfx
