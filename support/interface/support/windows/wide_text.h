// Text between the toolkit's UTF-8 and the system's UTF-16 and ANSI code page.
#pragma once

#include <optional>
#include <string>

namespace bmpfx {

// The UTF-16 form of a UTF-8 name; nothing when it is not valid UTF-8.
std::optional<std::wstring> WideFromUtf8(const char* utf8);
// The UTF-8 form of a UTF-16 name; nothing when it holds an unpaired surrogate.
std::optional<std::string> Utf8FromWide(const wchar_t* wide);
// The name in the ANSI code page, characters outside it shown as the code
// page's stand-in ("?").
std::string AnsiFromWide(const wchar_t* wide);

}  // namespace bmpfx
