#include "chain_words.h"

#include <array>
#include <cstdio>
#include <string>

#include "input_file.h"

namespace bmpfx::cli {
namespace {

constexpr std::array<std::string_view, 4> kFamilyTitles{
    "Geometry:", "Tone:",
    "Quantizing (to 1 to 8 bits per channel; at 1 bit the dithers come out brighter\n"
    "than the image):",
    "Filters:"};

}  // namespace

ChainOptions ProgramChainOptions(bool allowTruncated) {
    ChainOptions options;
    options.allowTruncated = allowTruncated;
    options.readImage = [allowTruncated](const std::string& path,
                                         Bitmap& bitmap) -> std::optional<std::string> {
        if (const auto reason = ReadInputFile(path, bitmap, allowTruncated)) {
            return CannotRead(path, *reason);
        }
        return std::nullopt;
    };
    return options;
}

void PrintOperationHelp() {
    std::printf("\nOperations, run in the order given:\n");
    for (std::size_t family = 0; family < kFamilyTitles.size(); ++family) {
        std::printf("\n%.*s\n", static_cast<int>(kFamilyTitles[family].size()),
                    kFamilyTitles[family].data());
        for (const OperationWord& op : OperationWords()) {
            if (op.family != static_cast<StageFamily>(family)) continue;
            std::string left(op.name);
            if (!op.argument.empty()) left.append("=").append(op.argument);
            // Continuation lines of a help text line up under its first.
            std::string help(op.help);
            for (std::size_t at = help.find('\n'); at != std::string::npos;
                 at = help.find('\n', at + 1))
                help.insert(at + 1, 25, ' ');
            std::printf("  %-22s %s\n", left.c_str(), help.c_str());
        }
    }
}

}  // namespace bmpfx::cli
