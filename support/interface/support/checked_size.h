// Sizes computed from numbers nobody checked yet (a file's header, a user's
// operand): products that cannot wrap, held to a limit before anything is
// allocated from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <bmpfx/limits.h>

namespace bmpfx {

// a x b, when both are at least 0 and the product is at most `limit`;
// nothing otherwise. Never overflows, whatever a and b are.
constexpr std::optional<std::int64_t> CheckedProduct(std::int64_t a, std::int64_t b,
                                                     std::int64_t limit) {
    if (a < 0 || b < 0 || limit < 0) return std::nullopt;
    if (a != 0 && b > limit / a) return std::nullopt;
    return a * b;
}

// The bytes of `count` elements of `elementSize` bytes, when they fit in a
// size_t (on a 32-bit system a few gigabytes do not); nothing otherwise.
constexpr std::optional<std::size_t> CheckedBytes(std::uint64_t count, std::uint64_t elementSize) {
    if (elementSize != 0 && count > SIZE_MAX / elementSize) return std::nullopt;
    return static_cast<std::size_t>(count * elementSize);
}

// The one check before a grid of pixels is allocated: the number of elements
// of a width x height grid of `elementSize`-byte elements, when the grid
// holds at most kMaxCanvasPixels of them and its bytes fit in a size_t;
// nothing otherwise. An element index below the count is then safe to form
// in size_t, as y * width + x, everywhere in the grid.
constexpr std::optional<std::size_t> CheckedGridElements(std::int64_t width, std::int64_t height,
                                                         std::size_t elementSize) {
    const std::optional<std::int64_t> count = CheckedProduct(width, height, kMaxCanvasPixels);
    if (!count || !CheckedBytes(static_cast<std::uint64_t>(*count), elementSize)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(*count);
}

}  // namespace bmpfx
