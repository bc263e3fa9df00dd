#pragma once

#include <string>

namespace bmpfx {

// The system's text for an errno value, starting lower-case to follow a colon
// ("no such file or directory").
std::string SystemErrorText(int error);

}  // namespace bmpfx
