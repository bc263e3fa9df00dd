/*
 * Parses command-line numbers strictly and explains the ones that overflow. ParseWhole demands
 * that std::from_chars consume the entire word, and ParseList splits on commas and requires an
 * exact field count. The OutOfRange helpers recognise a fully written number that failed only for
 * its size, so callers can report that instead of a generic error.
 */
#include "pipeline/numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace bmpfx {
namespace {

template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    // std::from_chars rejects a leading '+', so one is stripped first: "+7" gives 7, while " 7" or
    // "7x" still fail.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A partial parse counts as a failure: "12abc" stops at 'a', so end misses the end of the
    // word.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

template <typename T, typename Parse>
std::optional<std::vector<T>> ParseList(std::string_view text, std::size_t count, Parse parse) {
    std::vector<T> values;
    while (true) {
        const std::size_t comma = text.find(',');
        // substr with npos takes the rest, so the last field goes through the same call. An empty
        // field, as in "1,,2", fails its parse.
        const auto value = parse(text.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // The count is checked only after every field parses: "1,2,3" with count 2 fails here.
    if (values.size() != count) return std::nullopt;
    return values;
}

// Whether the word is a number of type T written in full whose value T cannot hold.
template <typename T>
bool OutOfRange(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both conditions matter: "99999999999" overflows int and is fully consumed, whereas "9x" is
    // an ordinary failure, not a range one.
    return error == std::errc::result_out_of_range && end == text.data() + text.size();
}

template <typename Check>
std::optional<std::string> FirstField(std::string_view text, Check check) {
    while (true) {
        const std::size_t comma = text.find(',');
        if (auto problem = check(text.substr(0, comma))) return problem;
        if (comma == std::string_view::npos) return std::nullopt;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

std::optional<std::string> IntOutOfRange(std::string_view text) {
    if (!OutOfRange<int>(text)) return std::nullopt;
    return std::string(text) + " is out of range (" +
           std::to_string(std::numeric_limits<int>::min()) + " to " +
           std::to_string(std::numeric_limits<int>::max()) + ")";
}

std::optional<std::string> DoubleOutOfRange(std::string_view text) {
    if (!OutOfRange<double>(text)) return std::nullopt;
    // Too large a magnitude overflows; too small a one, other than 0, underflows.
    return std::string(text) + " is out of range (0, or a magnitude from 4.9e-324 to 1.8e308)";
}

std::optional<std::string> IntsOutOfRange(std::string_view text) {
    return FirstField(text, IntOutOfRange);
}

std::optional<std::string> DoublesOutOfRange(std::string_view text) {
    return FirstField(text, DoubleOutOfRange);
}

std::optional<int> ParseInt(std::string_view text) {
    return ParseWhole<int>(text);
}

std::optional<double> ParseDouble(std::string_view text) {
    const auto value = ParseWhole<double>(text);
    // std::from_chars accepts "inf" and "nan", and both are refused here.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<std::vector<int>> ParseInts(std::string_view text, std::size_t count) {
    return ParseList<int>(text, count, ParseInt);
}

std::optional<std::vector<double>> ParseDoubles(std::string_view text, std::size_t count) {
    return ParseList<double>(text, count, ParseDouble);
}

std::optional<char> ParseRescaleMode(std::string_view text) {
    if (text.size() != 1) return std::nullopt;
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    const char mode = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (std::string_view("PWHF").find(mode) == std::string_view::npos) return std::nullopt;
    return mode;
}

}  // namespace bmpfx
