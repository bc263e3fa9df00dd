/*
 * Reads the --depth option for RunCommand: DepthOption turns a missing option into nothing and any
 * value outside the six depths into 0, and DepthProblem words the refusal for that 0.
 */
#include "depth_option.h"

#include "pipeline/numbers.h"

namespace bmpfx::cli {

std::optional<int> DepthOption(const Arguments& args) {
    const auto found = args.options.find("--depth");
    if (found == args.options.end()) return std::nullopt;
    const auto depth = ParseInt(found->second);
    if (!depth) return 0;
    switch (*depth) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            return depth;
        default:
            return 0;
    }
}

std::string DepthProblem(const Arguments& args) {
    const std::string* value = args.Value("--depth");
    // An empty value is shown as '' so that the message does not end in a bare "not ".
    const std::string shown = value == nullptr || value->empty() ? "''" : *value;
    return "--depth must be 1, 4, 8, 16, 24 or 32, not " + shown;
}

}  // namespace bmpfx::cli
