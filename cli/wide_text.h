// The exported functions take UTF-16 paths; the program's arguments are
// multibyte text in the current locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bmpfx::cli {

// Sets the locale from the environment. Where that leaves plain ASCII (the
// "C" locale), text is taken as UTF-8 instead, so that any file name
// survives the way to UTF-16 and back.
void UseEnvironmentLocale();

// The text in UTF-16 (mbrtoc16), or nothing when it is not valid text in the
// current locale.
std::optional<std::u16string> ToUtf16(std::string_view text);

}  // namespace bmpfx::cli
