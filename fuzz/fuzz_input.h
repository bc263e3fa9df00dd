// Shared pieces of the fuzz targets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx::fuzz {

// Images the targets skip before reading, so that each input stays fast: the
// reader's own limit (2^28 pixels) is tested by the unit tests instead.
inline bool DeclaresAtMostPixels(const std::uint8_t* data, std::size_t size, long long limit) {
    if (size < 26) return true;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::memcpy(&width, data + 18, 4);
    std::memcpy(&height, data + 22, 4);
    return std::llabs(static_cast<long long>(width)) * std::llabs(static_cast<long long>(height)) <=
           limit;
}

// The sides of the image as the wide reader sees the headers: an OS/2 core
// header (size 12) holds 16-bit sizes at 18 and 20. The strict reader reads
// every header as the 40-byte layout, as DeclaresAtMostPixels does. 1 for
// each side when the bytes end before them.
inline std::pair<long long, long long> WideDeclaredSides(const std::uint8_t* data,
                                                         std::size_t size) {
    std::uint32_t headerSize = 0;
    if (size >= 18) std::memcpy(&headerSize, data + 14, 4);
    if (headerSize == 12 && size >= 22) {
        std::uint16_t width = 0;
        std::uint16_t height = 0;
        std::memcpy(&width, data + 18, 2);
        std::memcpy(&height, data + 20, 2);
        return {width, height};
    }
    if (size < 26) return {1, 1};
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::memcpy(&width, data + 18, 4);
    std::memcpy(&height, data + 22, 4);
    return {std::llabs(static_cast<long long>(width)), std::llabs(static_cast<long long>(height))};
}

// The same as the wide reader sees the headers.
inline bool WideDeclaresAtMostPixels(const std::uint8_t* data, std::size_t size, long long limit) {
    const auto [width, height] = WideDeclaredSides(data, size);
    return width * height <= limit;
}

// Reads the bytes as a BMP file through a memory stream.
inline ReadResult ReadFromBytes(const std::uint8_t* data, std::size_t size, Bitmap& bitmap) {
    if (size == 0) return bitmap.Read(static_cast<const char*>("/dev/null"));
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (stream == nullptr) return ReadResult::kCannotOpen;
    const ReadResult result = bitmap.Read(stream);
    std::fclose(stream);
    return result;
}

}  // namespace bmpfx::fuzz
