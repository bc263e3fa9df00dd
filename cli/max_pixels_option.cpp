/*
 * Turns --max-pixels, or else BMPFX_MAX_PIXELS, into the pixel limit, and builds from it the read
 * options that commands use.
 */
#include "max_pixels_option.h"

#include <cstdlib>

#include "pipeline/numbers.h"

namespace bmpfx::cli {

std::optional<std::int64_t> MaxPixels(const Arguments& args, std::string& problem) {
    const std::string* option = args.Value(kMaxPixelsOption);
    const char* variable = std::getenv(kMaxPixelsVariable);
    // An empty variable counts as unset, so BMPFX_MAX_PIXELS= keeps the default.
    if (option == nullptr && (variable == nullptr || *variable == '\0')) return kMaxPixels;
    const std::string text = option != nullptr ? *option : std::string(variable);
    const auto value = ParseInt(text);
    if (value && *value >= 1 && *value <= kMaxPixels) return *value;
    const std::string source =
        option != nullptr ? std::string(kMaxPixelsOption) : std::string(kMaxPixelsVariable) + "=";
    problem = source + (option != nullptr ? " " : "") + text + " is not a whole number from 1 to " +
              std::to_string(kMaxPixels);
    return std::nullopt;
}

ReadOptions InputReadOptions(const Arguments& args) {
    std::string problem;
    // The problem is dropped here and an invalid value falls back to kMaxPixels, on the header's
    // word that RunCommand has already checked it.
    return ReadOptions{.maxPixels = MaxPixels(args, problem).value_or(kMaxPixels),
                       .allowTruncated = args.Has("--allow-truncated")};
}

}  // namespace bmpfx::cli
