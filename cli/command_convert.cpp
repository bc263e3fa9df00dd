// convert: read a bitmap and write it again, at another depth if asked.
#include <array>
#include <string>
#include <string_view>

#include "bitmap/bitmap.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/depth_option.h"
#include "cli/exit_codes.h"
#include "cli/input_file.h"
#include "cli/output_file.h"
#include "cli/usage.h"

namespace bmpfx::cli {

int RunConvert(std::span<char* const> words) {
    static constexpr std::array<std::string_view, 1> kOptions{"--depth"};
    std::string problem;
    const auto args = ParseArguments(words, kOptions, problem);
    if (!args) return UsageError("convert", problem);
    if (args->help) {
        PrintHelp("convert");
        return kExitOk;
    }
    if (args->positional.size() != 2) return UsageError("convert", "expected IN and OUT");
    const auto depth = DepthOption(*args);
    if (depth == 0) return UsageError("convert", "--depth must be 1, 4, 8, 16, 24 or 32");
    const std::string& in = args->positional[0];
    const std::string& out = args->positional[1];

    Bitmap bitmap;
    if (const auto reason = ReadInputFile(in, bitmap)) return ReadError(in, *reason);
    if (depth) bitmap.SetBitDepth(*depth);
    if (const auto failure =
            WriteOutputFile(out, [&](const char* path) { return bitmap.WriteToFile(path); })) {
        return WriteError(out, *failure);
    }
    return kExitOk;
}

}  // namespace bmpfx::cli
