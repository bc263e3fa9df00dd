// Splitting a subcommand's arguments into options and positional words.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bmpfx::cli {

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> options;  // "--depth" -> "8"
    bool help = false;
};

// Options are words starting with "--" and may come anywhere; each of
// `valueOptions` takes the next word (or "=VALUE") as its value. "--" ends the
// options. -h and --help ask for help. Other words, negative numbers
// included, are positional.
std::optional<Arguments> ParseArguments(std::span<char* const> words,
                                        std::span<const std::string_view> valueOptions,
                                        std::string& problem);

}  // namespace bmpfx::cli
