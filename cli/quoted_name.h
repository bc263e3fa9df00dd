// File names in plain text output, one name per line whatever bytes it holds.
#pragma once

#include <string>
#include <string_view>

namespace bmpfx::cli {

// The name as a shell reads it back, in the style of ls: unchanged when it
// holds only letters, digits, bytes above 127 and "%+,-./:=@_^"; otherwise in
// single quotes, a quote as '\'', and each control character outside the
// quotes as $'\n', $'\t', $'\r' or $'\ooo'. Never holds a line break.
std::string QuotedName(std::string_view name);

}  // namespace bmpfx::cli
