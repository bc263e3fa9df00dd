/*
 * Adapts the pipeline's chain to this program: it builds chain options whose image reader goes
 * through the program's own input reading, detects a paste word that would consume standard input,
 * and prints the operation table. The help printer walks the family titles in order and, for each,
 * scans every operation word, so each operation lands under the title whose index equals its
 * family value.
 */
#include "chain_words.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "input_file.h"

namespace bmpfx::cli {
namespace {

// Title i is printed above the operations whose family, cast from i, equals it, so the order here
// follows the StageFamily values.
constexpr std::array<std::string_view, 4> kFamilyTitles{
    "Geometry:", "Tone:",
    "Quantizing (to 1 to 8 bits per channel; at 1 bit the dithers come out brighter\n"
    "than the image):",
    "Filters:"};

}  // namespace

ChainOptions ProgramChainOptions(const ReadOptions& read) {
    ChainOptions options;
    options.allowTruncated = read.allowTruncated;
    // The read options are captured by value, so the reader stays valid after `read` is gone; a
    // failed read comes back as the CannotRead message, a good one as nothing.
    options.readImage = [read](const std::string& path,
                               Bitmap& bitmap) -> std::optional<std::string> {
        if (const auto reason = ReadInputFile(path, bitmap, read)) {
            return CannotRead(path, *reason);
        }
        return std::nullopt;
    };
    return options;
}

bool PastesStandardInput(std::span<const std::string> words) {
    for (const std::string& word : words) {
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos) continue;
        std::string name = word.substr(0, equals);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // SRC may hold commas of its own: X and Y are the last two fields.
        const std::string_view argument = std::string_view(word).substr(equals + 1);
        // For "paste=a,b.bmp,3,4" the last comma is at 9 and the one before it at 7, so SRC is
        // "a,b.bmp"; for "paste=-,10,20" SRC is "-". A leading lone comma gives an empty SRC, and
        // fewer than two commas never match.
        const std::size_t second = argument.rfind(',');
        const std::size_t first = second == std::string_view::npos || second == 0
                                      ? second
                                      : argument.rfind(',', second - 1);
        if (name == "paste" && first != std::string_view::npos &&
            argument.substr(0, first) == "-") {
            return true;
        }
    }
    return false;
}

void PrintOperationHelp() {
    std::printf(
        "\nOperations, run in the order given (names and named values match in any\n"
        "letter case: BLUR=3, isolate=Red):\n");
    for (std::size_t family = 0; family < kFamilyTitles.size(); ++family) {
        std::printf("\n%.*s\n", static_cast<int>(kFamilyTitles[family].size()),
                    kFamilyTitles[family].data());
        for (const OperationWord& op : OperationWords()) {
            if (op.family != static_cast<StageFamily>(family)) continue;
            std::string left(op.name);
            if (!op.argument.empty()) left.append("=").append(op.argument);
            // Continuation lines of a help text line up under its first.
            std::string help(op.help);
            // Each newline gets 25 spaces after it: two of indent, 22 of padded name and one
            // separator; the search resumes inside the inserted spaces.
            for (std::size_t at = help.find('\n'); at != std::string::npos;
                 at = help.find('\n', at + 1))
                help.insert(at + 1, 25, ' ');
            std::printf("  %-22s %s\n", left.c_str(), help.c_str());
        }
    }
}

}  // namespace bmpfx::cli
