// Strict parsing of the numbers on the command line: the whole word must be
// the number, and doubles must be finite.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bmpfx {

std::optional<int> ParseInt(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
// A comma-separated list of exactly `count` ints or doubles.
std::optional<std::vector<int>> ParseInts(std::string_view text, std::size_t count);
std::optional<std::vector<double>> ParseDoubles(std::string_view text, std::size_t count);
// A rescale mode P, W, H or F in either case, upper-cased.
std::optional<char> ParseRescaleMode(std::string_view text);

// For a word that is written as a number but lies beyond what ParseInt (or
// ParseDouble) holds: "99999999999 is out of range (-2147483648 to
// 2147483647)". Nothing for any other word, number or not.
std::optional<std::string> IntOutOfRange(std::string_view text);
std::optional<std::string> DoubleOutOfRange(std::string_view text);
// The same for the first such field of a comma-separated list.
std::optional<std::string> IntsOutOfRange(std::string_view text);
std::optional<std::string> DoublesOutOfRange(std::string_view text);

}  // namespace bmpfx
