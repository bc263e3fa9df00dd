// Sizes computed from numbers nobody checked yet (a file's header, a user's
// operand): products that cannot wrap, held to a limit before anything is
// allocated from them.
#pragma once

#include <cstdint>
#include <optional>

namespace bmpfx {

// a x b, when both are at least 0 and the product is at most `limit`;
// nothing otherwise. Never overflows, whatever a and b are.
constexpr std::optional<std::int64_t> CheckedProduct(std::int64_t a, std::int64_t b,
                                                     std::int64_t limit) {
    if (a < 0 || b < 0 || limit < 0) return std::nullopt;
    if (a != 0 && b > limit / a) return std::nullopt;
    return a * b;
}

}  // namespace bmpfx
