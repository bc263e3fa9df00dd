#include "cli/arguments.h"

#include <algorithm>

namespace bmpfx::cli {

std::optional<Arguments> ParseArguments(std::span<char* const> words,
                                        std::span<const std::string_view> valueOptions,
                                        std::string& problem) {
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-' || (word[1] != '-' && word != "-h")) {
            parsed.positional.emplace_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "--help" || word == "-h") {
            parsed.help = true;
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        if (std::find(valueOptions.begin(), valueOptions.end(), name) == valueOptions.end()) {
            problem = "unknown option: " + std::string(name);
            return std::nullopt;
        }
        if (equals != std::string_view::npos) {
            parsed.options[std::string(name)] = std::string(word.substr(equals + 1));
        } else if (i + 1 < words.size()) {
            parsed.options[std::string(name)] = words[++i];
        } else {
            problem = std::string(name) + " needs a value";
            return std::nullopt;
        }
    }
    return parsed;
}

}  // namespace bmpfx::cli
