// apply: a chain of toolkit operations over a canvas.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/depth_option.h"
#include "cli/exit_codes.h"
#include "cli/input_file.h"
#include "cli/operations.h"
#include "cli/output_file.h"
#include "cli/usage.h"

namespace bmpfx::cli {

int RunApply(std::span<char* const> words) {
    static constexpr std::array<std::string_view, 1> kOptions{"--depth"};
    std::string problem;
    const auto args = ParseArguments(words, kOptions, problem);
    if (!args) return UsageError("apply", problem);
    if (args->help) {
        PrintHelp("apply");
        return kExitOk;
    }
    if (args->positional.size() < 2) return UsageError("apply", "expected IN, OUT and operations");
    const auto depth = DepthOption(*args);
    if (depth == 0) return UsageError("apply", "--depth must be 1, 4, 8, 16, 24 or 32");
    const std::string& in = args->positional[0];
    const std::string& out = args->positional[1];

    // Every word is checked before any work is done.
    std::vector<Step> steps;
    for (std::size_t i = 2; i < args->positional.size(); ++i) {
        auto step = ParseOperation(args->positional[i], problem);
        if (!step) return UsageError("apply", problem);
        steps.push_back(std::move(*step));
    }

    Bitmap bitmap;
    if (const auto reason = ReadInputFile(in, bitmap)) return ReadError(in, *reason);
    Canvas canvas(std::move(bitmap));
    for (const Step& step : steps) {
        if (const auto failure = step.run(canvas)) {
            if (failure->exitCode == kExitUsage) return UsageError("apply", failure->message);
            std::fprintf(stderr, "bmpfx: %s: %s\n", in.c_str(), failure->message.c_str());
            return failure->exitCode;
        }
    }
    const int saveDepth = depth.value_or(24);
    if (const auto failure = WriteOutputFile(
            out, [&](const char* path) { return canvas.SaveAtDepth(path, saveDepth); })) {
        return WriteError(out, *failure);
    }
    return kExitOk;
}

}  // namespace bmpfx::cli
