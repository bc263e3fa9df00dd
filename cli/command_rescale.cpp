// rescale: the bitmap layer's in-place bilinear rescale.
#include <cctype>
#include <string>
#include <string_view>

#include "bitmap/bitmap.h"
#include "bitmap/rescale.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/input_file.h"
#include "cli/numbers.h"
#include "cli/output_file.h"
#include "cli/usage.h"

namespace bmpfx::cli {

int RunRescale(std::span<char* const> words) {
    std::string problem;
    const auto args = ParseArguments(words, {}, problem);
    if (!args) return UsageError("rescale", problem);
    if (args->help) {
        PrintHelp("rescale");
        return kExitOk;
    }
    if (args->positional.size() != 4) return UsageError("rescale", "expected IN, OUT, MODE and N");
    const std::string& in = args->positional[0];
    const std::string& out = args->positional[1];
    const std::string& mode = args->positional[2];
    if (mode.size() != 1 || std::string_view("PWHF").find(static_cast<char>(std::toupper(
                                static_cast<unsigned char>(mode[0])))) == std::string_view::npos) {
        return UsageError("rescale", "MODE must be P, W, H or F, not " + mode);
    }
    const auto n = ParseInt(args->positional[3]);
    if (!n) return UsageError("rescale", "N must be a whole number, not " + args->positional[3]);

    Bitmap bitmap;
    if (const auto reason = ReadInputFile(in, bitmap)) return ReadError(in, *reason);
    const auto size = RescaledSize(bitmap.Width(), bitmap.Height(), mode[0], *n);
    if (!size || static_cast<long long>(size->first) * size->second > kMaxPixels) {
        return UsageError("rescale", "the rescaled image would be too large");
    }
    if (!Rescale(bitmap, mode[0], *n)) {
        return ReadError(in, "not enough memory to rescale the image");
    }
    if (const auto failure =
            WriteOutputFile(out, [&](const char* path) { return bitmap.WriteToFile(path); })) {
        return WriteError(out, *failure);
    }
    return kExitOk;
}

}  // namespace bmpfx::cli
