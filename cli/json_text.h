// Text in JSON output: always valid JSON, whatever bytes a file name holds.
#pragma once

#include <string>
#include <string_view>

namespace bmpfx::cli {

// Whether the bytes are well-formed UTF-8: no stray continuation byte, no
// overlong form, no surrogate, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);

// The text as a JSON string, quotes included: quotes, backslashes and control
// characters escaped, and each byte that is not part of well-formed UTF-8
// written as U+FFFD.
std::string JsonString(std::string_view text);

// The bytes as lower-case hexadecimal digits, two per byte.
std::string HexBytes(std::string_view bytes);

}  // namespace bmpfx::cli
