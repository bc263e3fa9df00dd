// SHA-256 of a byte string, for tests that pin whole outputs by their hash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bmpfx::testing {

// The digest as 64 lower-case hexadecimal digits, as sha256sum prints it.
std::string Sha256Hex(const std::vector<std::uint8_t>& bytes);

}  // namespace bmpfx::testing
