/*
 * Quotes a file name for one line of text output. Names made only of plain bytes pass unchanged;
 * any other name is wrapped in single quotes, with control bytes escaped outside the quotes.
 */
#include "quoted_name.h"

#include <cstdio>

namespace bmpfx::cli {
namespace {

bool IsPlain(unsigned char byte) {
    // Bytes above 127 count as plain, so multibyte names such as UTF-8 print as they are.
    if (byte >= 0x80) return true;
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9')) {
        return true;
    }
    return std::string_view("%+,-./:=@_^").find(static_cast<char>(byte)) != std::string_view::npos;
}

std::string ControlEscape(unsigned char byte) {
    switch (byte) {
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        case '\r':
            return "\\r";
        default: {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(byte));
            return octal;
        }
    }
}

}  // namespace

std::string QuotedName(std::string_view name) {
    // An empty name starts as not plain, so it comes out as ''.
    bool plain = !name.empty();
    for (const char c : name)
        plain = plain && IsPlain(static_cast<unsigned char>(c));
    if (plain) return std::string(name);
    std::string quoted = "'";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            // The quote is closed, $'…' is added, and the quote is reopened: "a\x01b" gives
            // 'a'$'\001''b'.
            quoted += "'$'" + ControlEscape(byte) + "''";
        } else if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += "'";
    return quoted;
}

}  // namespace bmpfx::cli
