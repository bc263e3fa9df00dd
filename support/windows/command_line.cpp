/*
 * Joins UTF-8 arguments into one UTF-16 command line with one space between them, each argument
 * quoted so that the usual Windows splitting rule gives it back unchanged.
 */
#include "support/windows/command_line.h"

#include "support/windows/wide_text.h"

namespace bmpfx {
namespace {

// Backslashes double only before a quote.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A run of n backslashes before a quote becomes 2n+1, the last one escaping the quote: one
        // backslash then a quote comes out as three backslashes then the quote.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

}  // namespace

std::wstring CommandLineOf(const std::vector<std::string>& args) {
    std::wstring line;
    for (const std::string& arg : args) {
        if (!line.empty()) line += L' ';
        // An argument that is not valid UTF-8 becomes an empty quoted argument and keeps its
        // place.
        AppendQuoted(line, WideFromUtf8(arg.c_str()).value_or(std::wstring()));
    }
    return line;
}

}  // namespace bmpfx
