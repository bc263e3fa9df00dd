// Splitting a command's arguments into options and operands.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bmpfx::cli {

// The options a command understands.
struct OptionSet {
    std::span<const std::string_view> withValue;  // "--depth", "-j"
    std::span<const std::string_view> flags;      // "--allow-truncated"
    bool maxPixels = false;                       // takes --max-pixels N
};

struct Arguments {
    std::vector<std::string> operands;
    // "--depth" -> "8"; a flag maps to an empty value.
    std::map<std::string, std::string, std::less<>> options;
    bool help = false;
    // How many operands came before a "--", when there was one.
    std::optional<std::size_t> operandsBeforeSeparator;

    bool Has(std::string_view option) const { return options.find(option) != options.end(); }
    const std::string* Value(std::string_view option) const {
        const auto found = options.find(option);
        return found == options.end() ? nullptr : &found->second;
    }
};

// Options may come anywhere. A word that starts with "--", or with "-" and a
// letter, is an option; "-" alone and negative numbers ("-5", "-.5") are
// operands. An option with a value takes "--name=VALUE", "--name VALUE",
// "-j VALUE" or "-jVALUE". "--" ends the options. -h and --help ask for help.
// An unknown option, one missing its value, or one with a value given twice
// sets `problem`.
std::optional<Arguments> ParseArguments(std::span<char* const> words, const OptionSet& known,
                                        std::string& problem);

}  // namespace bmpfx::cli
