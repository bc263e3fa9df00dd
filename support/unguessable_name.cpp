/*
 * Builds a 24-digit hexadecimal suffix from three std::random_device draws, eight digits each.
 */
#include "unguessable_name.h"

#include <cstdint>
#include <random>

namespace bmpfx {

std::string UnguessableSuffix() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string suffix;
    for (int i = 0; i < 3; ++i) {
        std::uint32_t bits = device();
        // Digits come out low nibble first, so 0x1234abcd gives "dcba4321".
        for (int j = 0; j < 8; ++j, bits >>= 4)
            suffix.push_back(kHex[bits & 0xF]);
    }
    return suffix;
}

}  // namespace bmpfx
