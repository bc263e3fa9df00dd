// The system's text for a GetLastError() code.
#pragma once

#include <string>

namespace bmpfx {

// The system's message for the code, in UTF-8, starting lower-case to follow
// a colon and without its closing full stop, then the code itself: "the
// system cannot find the file specified (error 2)". Just "error N" where the
// system has no text for it.
std::string WindowsErrorText(unsigned long code);

}  // namespace bmpfx
