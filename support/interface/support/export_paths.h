// The program's file names as the exported functions take them: UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bmpfx {

// A UTF-16 code unit as the exports take it (bmpfx_char16 of <bmpfx/bmpfx.h>,
// whose library sits above every layer): wchar_t on Windows, char16_t elsewhere.
#if defined(_WIN32)
using ExportPathChar = wchar_t;
#else
using ExportPathChar = char16_t;
#endif
using ExportPathText = std::basic_string<ExportPathChar>;

// Sets the locale from the environment, for the way from the program's
// arguments to UTF-16. Where that leaves plain ASCII (the "C" locale), text is
// taken as UTF-8 instead, so that any file name survives the way to UTF-16
// and back. On Windows the arguments are UTF-8 already.
void UseEnvironmentLocale();

// A name in UTF-16, or nothing when it is not valid text (in the current
// locale; UTF-8 on Windows) or holds a NUL.
std::optional<ExportPathText> ToExportPath(std::string_view text);

}  // namespace bmpfx
