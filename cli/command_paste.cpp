// paste: copy a bitmap, or a rectangle of it, into another.
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "bitmap/bitmap.h"
#include "bitmap/pixel_copy.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/input_file.h"
#include "cli/numbers.h"
#include "cli/output_file.h"
#include "cli/usage.h"

namespace bmpfx::cli {
namespace {

std::optional<BgraPixel> ParseHexColour(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + 6, value, 16);
    if (error != std::errc() || end != text.data() + 6) return std::nullopt;
    return BgraPixel{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value >> 16), 0};
}

}  // namespace

int RunPaste(std::span<char* const> words) {
    static constexpr std::array<std::string_view, 2> kOptions{"--transparent", "--from"};
    std::string problem;
    const auto args = ParseArguments(words, kOptions, problem);
    if (!args) return UsageError("paste", problem);
    if (args->help) {
        PrintHelp("paste");
        return kExitOk;
    }
    if (args->positional.size() != 5) return UsageError("paste", "expected SRC, DST, OUT, X and Y");
    const std::string& srcPath = args->positional[0];
    const std::string& dstPath = args->positional[1];
    const std::string& out = args->positional[2];
    const auto x = ParseInt(args->positional[3]);
    const auto y = ParseInt(args->positional[4]);
    if (!x || !y) return UsageError("paste", "X and Y must be whole numbers");

    std::optional<BgraPixel> transparent;
    if (const auto found = args->options.find("--transparent"); found != args->options.end()) {
        transparent = ParseHexColour(found->second);
        if (!transparent) return UsageError("paste", "--transparent needs a colour RRGGBB in hex");
    }
    std::optional<std::vector<int>> from;
    if (const auto found = args->options.find("--from"); found != args->options.end()) {
        from = ParseInts(found->second, 4);
        if (!from)
            return UsageError("paste", "--from needs four whole numbers LEFT,RIGHT,ROW_A,ROW_B");
    }

    Bitmap source;
    if (const auto reason = ReadInputFile(srcPath, source)) return ReadError(srcPath, *reason);
    Bitmap destination;
    if (const auto reason = ReadInputFile(dstPath, destination)) return ReadError(dstPath, *reason);
    const std::vector<int> box =
        from.value_or(std::vector<int>{0, source.Width() - 1, 0, source.Height() - 1});
    if (transparent) {
        CopyPixelRangeTransparent(source, box[0], box[1], box[2], box[3], destination, *x, *y,
                                  *transparent);
    } else {
        CopyPixelRange(source, box[0], box[1], box[2], box[3], destination, *x, *y);
    }
    if (const auto failure =
            WriteOutputFile(out, [&](const char* path) { return destination.WriteToFile(path); })) {
        return WriteError(out, *failure);
    }
    return kExitOk;
}

}  // namespace bmpfx::cli
