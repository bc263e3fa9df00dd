/*
 * Converts NUL-terminated text from UTF-8 to Windows wide (UTF-16) strings, and from wide strings
 * to UTF-8 or the active ANSI code page. Each conversion calls the Windows API twice: once to
 * measure the output, then again to fill a buffer of that size. Empty input gives an empty string.
 */
#include "support/windows/wide_text.h"

#include <windows.h>

#include <climits>
#include <cstring>
#include <cwchar>

namespace bmpfx {

std::optional<std::wstring> WideFromUtf8(const char* utf8) {
    const std::size_t length = std::strlen(utf8);
    // MultiByteToWideChar takes the length as an int, so longer input is refused here rather than
    // truncated by the cast.
    if (length > INT_MAX) return std::nullopt;
    std::wstring wide;
    if (length == 0) return wide;
    const int size = static_cast<int>(length);
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, size, nullptr, 0);
    // With MB_ERR_INVALID_CHARS, any invalid UTF-8 sequence makes the measuring call return 0, and
    // the function reports failure.
    if (units <= 0) return std::nullopt;
    wide.resize(static_cast<std::size_t>(units));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, size, wide.data(), units);
    return wide;
}

namespace {

std::optional<std::string> Narrow(const wchar_t* wide, UINT codePage, DWORD flags) {
    const std::size_t length = std::wcslen(wide);
    // The input limit sits well below INT_MAX, so an output of several bytes per wide unit still
    // fits the int that WideCharToMultiByte returns.
    if (length > INT_MAX / 4) return std::nullopt;
    std::string narrow;
    if (length == 0) return narrow;
    const int size = static_cast<int>(length);
    const int bytes =
        WideCharToMultiByte(codePage, flags, wide, size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::nullopt;
    narrow.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(codePage, flags, wide, size, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

}  // namespace

std::optional<std::string> Utf8FromWide(const wchar_t* wide) {
    return Narrow(wide, CP_UTF8, WC_ERR_INVALID_CHARS);
}

std::string AnsiFromWide(const wchar_t* wide) {
    // A failed ANSI conversion becomes an empty string, so callers cannot tell it apart from empty
    // input.
    return Narrow(wide, CP_ACP, 0).value_or(std::string());
}

}  // namespace bmpfx
