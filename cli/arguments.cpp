/*
 * Splits command-line words into operands and options against a set of known flags and
 * value-taking options. "--" records how many operands came before it, and "--help" or "-h" sets
 * help. A flag records an empty value. A value option takes its value glued on or from the next
 * word. An unknown option, a flag given a value, or a missing or repeated value stops the parse,
 * with a message in problem and no result.
 */
#include "arguments.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "max_pixels_option.h"

namespace bmpfx::cli {
namespace {

bool Knows(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A known option may be a dash and a digit ("-0"); otherwise a dash and a
// digit begin a negative number.
bool IsOption(std::string_view word, const OptionSet& known) {
    // A lone "-" and any word not starting with a dash are operands.
    if (word.size() < 2 || word[0] != '-') return false;
    // Matching the first two characters accepts a short value option with its value glued on, such
    // as "-j4".
    if (Knows(known.flags, word) || Knows(known.withValue, word.substr(0, 2))) return true;
    // So "-x" is an option (perhaps unknown), while "-3" is an operand unless known.
    return word[1] == '-' || std::isalpha(static_cast<unsigned char>(word[1])) != 0;
}

}  // namespace

std::optional<Arguments> ParseArguments(std::span<char* const> words, const OptionSet& known,
                                        std::string& problem) {
    Arguments parsed;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (parsed.operandsBeforeSeparator || !IsOption(word, known)) {
            parsed.operands.emplace_back(word);
            continue;
        }
        if (word == "--") {
            parsed.operandsBeforeSeparator = parsed.operands.size();
            continue;
        }
        if (word == "--help" || word == "-h") {
            parsed.help = true;
            continue;
        }
        const bool isLong = word[1] == '-';
        // "--name=VALUE", or a short option's value glued on: "-j4".
        const std::size_t split = isLong ? word.find('=') : 2;
        const std::string_view name = word.substr(0, split);
        std::optional<std::string_view> glued;
        if (split < word.size()) glued = word.substr(isLong ? split + 1 : split);

        if (Knows(known.flags, name)) {
            if (glued) {
                problem = std::string(name) + " takes no value";
                return std::nullopt;
            }
            parsed.options[std::string(name)] = std::string();
        } else if (Knows(known.withValue, name) || (known.maxPixels && name == kMaxPixelsOption)) {
            std::string value;
            if (glued) {
                value = *glued;
            } else if (i + 1 < words.size()) {
                // The next word is taken as the value even if it begins with a dash.
                value = words[++i];
            } else {
                problem = std::string(name) + " needs a value";
                return std::nullopt;
            }
            // One value each: a second would silently win over the first.
            if (const std::string* first = parsed.Value(name)) {
                problem = std::string(name) + " is given twice (" + *first + " and " + value +
                          "); give it once";
                return std::nullopt;
            }
            parsed.options[std::string(name)] = std::move(value);
        } else {
            problem = "unknown option: " + std::string(name);
            // Most often a file whose name begins with a dash.
            if (!isLong) {
                problem += " (if " + std::string(word) + " is a file, write ./" +
                           std::string(word) + " or put -- before it)";
            }
            return std::nullopt;
        }
    }
    return parsed;
}

}  // namespace bmpfx::cli
