/*
 * Checks and quotes text for JSON by walking it one UTF-8 sequence at a time. SequenceLength
 * decides whether the bytes at a position form a well-formed character. IsUtf8 needs every
 * position to do so, while JsonString copies good sequences, escapes what JSON requires and
 * replaces each bad byte with U+FFFD, so the output stays valid whatever bytes a file name holds.
 * HexBytes spells bytes exactly, with no decoding.
 */
#include "json_text.h"

#include <cstddef>
#include <cstdio>

namespace bmpfx::cli {
namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0 when the
// byte there does not start one.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    // The lambda indexes from `at` without bounds checks, so the size test below must pass before
    // any byte after the lead is read.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;   // the second byte's range, narrowed where a lead
    unsigned char high = 0xBF;  // byte would allow overlong forms or surrogates
    // Leads 0x80 to 0xC1 fall to the last branch: continuation bytes cannot start a sequence, and
    // 0xC0 or 0xC1 could only begin an overlong two-byte form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 followed by 80 to 9F would be an overlong three-byte form; ED followed by A0 to BF
        // would encode a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 followed by 80 to 8F would be overlong; F4 followed by more than 8F would pass
        // U+10FFFF. Leads F5 to FF are refused outright.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as a bad lead, e.g. a final "\xE2\x82"
    // gives 0.
    if (at + length > text.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) {
            // Only the one bad byte is replaced and the walk resumes at the next, so "\xE2\x82A"
            // becomes U+FFFD, U+FFFD, A.
            out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
            ++at;
            continue;
        }
        const char c = text[at];
        if (length == 1 && (c == '"' || c == '\\')) {
            out += '\\';
            out += c;
        } else if (length == 1 && static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out + "\"";
}

std::string HexBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // High nibble first, so the byte 0xA5 gives "a5".
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

}  // namespace bmpfx::cli
