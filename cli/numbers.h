// Strict parsing of the numbers on the command line: the whole word must be
// the number, and doubles must be finite.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace bmpfx::cli {

std::optional<int> ParseInt(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
// A comma-separated list of exactly `count` ints or doubles.
std::optional<std::vector<int>> ParseInts(std::string_view text, std::size_t count);
std::optional<std::vector<double>> ParseDoubles(std::string_view text, std::size_t count);
// A rescale mode P, W, H or F in either case, upper-cased.
std::optional<char> ParseRescaleMode(std::string_view text);

}  // namespace bmpfx::cli
