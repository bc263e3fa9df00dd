/*
 * Turns a Windows error code into readable UTF-8 text from the system's message table, followed by
 * "(error N)", or just "error N" when no text can be had.
 */
#include "support/windows/error_text.h"

#include <windows.h>

#include <cwctype>

#include "support/windows/wide_text.h"

namespace bmpfx {

std::string WindowsErrorText(unsigned long code) {
    const std::string number = "error " + std::to_string(code);
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length == 0 || message == nullptr) return number;
    std::wstring text(message, length);
    LocalFree(message);
    // Trailing spaces, line breaks and periods are stripped and the first letter lowered, so the
    // text fits inside a longer sentence.
    while (!text.empty() && (std::iswspace(text.back()) || text.back() == L'.'))
        text.pop_back();
    if (text.empty()) return number;
    text[0] = static_cast<wchar_t>(std::towlower(text[0]));
    const auto utf8 = Utf8FromWide(text.c_str());
    return utf8 ? *utf8 + " (" + number + ")" : number;
}

}  // namespace bmpfx
