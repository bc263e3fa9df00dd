/*
 * Recognises PNG, JPEG, GIF, TIFF and WebP files by fixed byte signatures at known offsets in
 * their first bytes. OtherImageFormat tries the table in order and returns the format of the first
 * signature present.
 */
#include "bmp/other_formats.h"

#include <algorithm>
#include <array>

namespace bmpfx {
namespace {

struct Signature {
    std::string_view format;
    std::size_t offset;
    std::string_view bytes;
};

using namespace std::string_view_literals;

// The sv literals keep the zero bytes inside the TIFF signatures, where a plain C string would
// end.
constexpr std::array<Signature, 9> kSignatures{{
    {"PNG", 0, "\x89PNG\r\n\x1A\n"sv},
    {"JPEG", 0, "\xFF\xD8\xFF"sv},
    {"GIF", 0, "GIF87a"sv},
    {"GIF", 0, "GIF89a"sv},
    {"TIFF", 0, "II*\0"sv},  // little-endian
    {"TIFF", 0, "MM\0*"sv},  // big-endian
    {"TIFF", 0, "II+\0"sv},  // BigTIFF
    {"TIFF", 0, "MM\0+"sv},
    {"WebP", 8, "WEBP"sv},  // after "RIFF" and the chunk size
}};

bool Holds(std::span<const std::uint8_t> head, std::size_t offset, std::string_view bytes) {
    // A head too short for a signature never matches it. WebP, for instance, needs 12 bytes
    // (offset 8 plus 4).
    if (head.size() < offset + bytes.size()) return false;
    return std::equal(bytes.begin(), bytes.end(),
                      head.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

std::optional<std::string_view> OtherImageFormat(std::span<const std::uint8_t> head) {
    for (const Signature& signature : kSignatures) {
        if (!Holds(head, signature.offset, signature.bytes)) continue;
        // WEBP at offset 8 counts only when the file also begins with RIFF.
        if (signature.format == "WebP" && !Holds(head, 0, "RIFF")) continue;
        return signature.format;
    }
    return std::nullopt;
}

}  // namespace bmpfx
