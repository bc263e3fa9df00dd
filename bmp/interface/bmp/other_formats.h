// Image files of other formats, told by their first bytes, so that a PNG or
// JPEG named .bmp is called what it is rather than read as BMP fields.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace bmpfx {

// The bytes a file must begin with for OtherImageFormat to tell its format.
inline constexpr std::size_t kFormatSignatureBytes = 12;

// "PNG", "JPEG", "GIF", "TIFF" or "WebP" when the bytes begin with that
// format's signature; nothing otherwise (a BMP file begins with "BM", which
// none of them does).
std::optional<std::string_view> OtherImageFormat(std::span<const std::uint8_t> head);

}  // namespace bmpfx
