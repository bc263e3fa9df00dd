// The table of the program's commands and the preamble they share.
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "depth_option.h"
#include "exit_codes.h"
#include "max_pixels_option.h"
#include "output_file.h"
#include "pipeline/nearest_name.h"
#include "usage.h"

namespace bmpfx::cli {
namespace {

// These arrays fill the OptionSet of each command. The first field of a set names the options that
// take a value, and the second names the flags.
constexpr std::array<std::string_view, 1> kDepth{"--depth"};
constexpr std::array<std::string_view, 1> kSync{"--sync"};
constexpr std::array<std::string_view, 2> kReadAndSync{"--allow-truncated", "--sync"};
constexpr std::array<std::string_view, 2> kPasteValues{"--transparent", "--from"};
constexpr std::array<std::string_view, 1> kJson{"--json"};
constexpr std::array<std::string_view, 4> kBatchValues{"--depth", "-j", "--out-dir",
                                                       "--files-from"};
constexpr std::array<std::string_view, 7> kBatchFlags{
    "--allow-truncated", "--skip-existing", "--progress", "--quiet", "--sync", "-0", "--null"};

// Each entry holds the name, the usage, a one-line summary, the help text, the options, the
// smallest and largest operand counts, the words for a wrong count, and the handler. The third
// field of each OptionSet turns on the MaxPixels check in RunCommand, and only help leaves it off.
// kAnyNumber as the largest count means there is no upper limit. batch's smallest count is 0
// because its INs can come after -- or from --files-from.
const std::array<Command, 9> kCommands{{
    {"fun",
     "bmpfx fun [--sync] IN OUT MODE",
     "distort an image through the shared library's BMPFun",
     "Distorts IN through the shared library's BMPFun and writes a 24-bit BMP file.\n"
     "MODE 0 is a vertical sine wave (same size), 1 a polar mapping into a square\n"
     "of side 2 x height + 1, 2 the polar mapping into the input's size.\n"
     "An IN that BMPFun would refuse (found out by its own rules before it is\n"
     "called) prints \"Error loading image: IN\" on standard error, exit 255.\n",
     {{}, kSync, true},
     3,
     3,
     "IN, OUT and MODE",
     RunFun},
    {"noise",
     "bmpfx noise [--sync] IN OUT",
     "add colour noise through the shared library's BMPNoise",
     "Adds random colour noise to every pixel through the shared library's BMPNoise\n"
     "and writes a 24-bit BMP file. The generator is never seeded, so a fresh run\n"
     "gives the same result every time.\n"
     "An IN that BMPNoise would refuse (found out by its own rules before it is\n"
     "called) prints \"Error loading image: IN\" on standard error, exit 255.\n",
     {{}, kSync, true},
     2,
     2,
     "IN and OUT",
     RunNoise},
    {"convert",
     "bmpfx convert [--depth D] [--allow-truncated] [--sync] IN OUT",
     "rewrite a BMP file, at another depth if asked",
     "Reads IN and writes it again at IN's own depth, or at depth D (1, 4, 8, 16,\n"
     "24 or 32) when given. A 2-bit IN, a depth bmpfx does not write, is written\n"
     "at 4 bits, with a warning. Colours are reduced to the default palette at 1,\n"
     "4 and 8 bits, and to 5-6-5 bits at 16 bits.\n",
     {kDepth, kReadAndSync, true},
     2,
     2,
     "IN and OUT",
     RunConvert},
    {"apply",
     "bmpfx apply [--depth D] [--allow-truncated] [--sync] IN OUT OP...",
     "run a chain of effects over an image",
     "Loads IN, runs each OP in order and writes a D-bit file (24 by default, not\n"
     "IN's depth). At least one OP is needed; bmpfx convert copies a file as it is.\n",
     {kDepth, kReadAndSync, true},
     2,
     kAnyNumber,
     "IN, OUT and operations",
     RunApply},
    {"rescale",
     "bmpfx rescale [--allow-truncated] [--sync] IN OUT MODE N",
     "resize a bitmap with bilinear interpolation",
     "Rescales IN with bilinear interpolation and writes a 24-bit file. MODE, in\n"
     "either case, and N (1 or more):\n"
     "  P  N percent of both sides\n"
     "  W  width N, height in proportion\n"
     "  H  height N, width in proportion\n"
     "  F  N on the longer side (W for a wide image, else H)\n"
     "A side that would come out below 1 pixel is 1.\n",
     {{}, kReadAndSync, true},
     4,
     4,
     "IN, OUT, MODE and N",
     RunRescale},
    {"paste",
     "bmpfx paste [--allow-truncated] [--sync] [--transparent RRGGBB]\n"
     "                   [--from LEFT,RIGHT,ROW_A,ROW_B] SRC DST OUT X Y",
     "copy one image, or a rectangle of it, into another",
     "Copies SRC, or the rectangle of columns LEFT..RIGHT and rows ROW_A..ROW_B of\n"
     "it (LEFT <= RIGHT, ROW_A <= ROW_B, counted from the top), into DST with its\n"
     "top-left corner at (X, Y), clipped to both images, and writes the result at\n"
     "DST's depth. X and Y may be negative. Pixels of the transparent colour (hex\n"
     "red, green, blue) are skipped.\n",
     {kPasteValues, kReadAndSync, true},
     5,
     5,
     "SRC, DST, OUT, X and Y",
     RunPaste},
    {"info",
     "bmpfx info [--json] IN...",
     "show the headers of BMP files and whether they read",
     "For one file, prints its file and info headers, one field per line (an\n"
     "OS/2 core header as its own bcSize and 16-bit bcWidth, bcHeight, bcPlanes\n"
     "and bcBitCount; a short OS/2 2.x header up to its end), then\n"
     "the header kind, the compression by name, whether it is top-down, the bit\n"
     "field masks, the palette entries, whether fun and noise read it, and whether\n"
     "the other commands can read it, or why not. For several files, prints one\n"
     "line per file: name, size, depth, header, compression, and \"readable\" or\n"
     "the reason. --json prints one JSON object per line, one per file; a file\n"
     "name that is not UTF-8 shows U+FFFD for each stray byte in \"file\" and its\n"
     "exact bytes in hexadecimal in \"file_hex\".\n"
     "Each file that cannot be read or is damaged is also named on standard error,\n"
     "as bmpfx: FILE: REASON. Exits with 1 when any file cannot be read or is\n"
     "damaged, 0 otherwise. IN may be - for standard input.\n",
     {{}, kJson, true},
     1,
     kAnyNumber,
     "IN",
     RunInfo},
    {"batch",
     "bmpfx batch [--depth D] [--allow-truncated] [--sync] [-j N] [--skip-existing]\n"
     "                   [--progress | --quiet] [--files-from FILE [-0]]\n"
     "                   --out-dir DIR OP... [-- IN...]",
     "run an apply chain over many files at once",
     "Runs the chain of apply operations OP... over every IN and writes\n"
     "DIR/<file name of IN>, creating DIR when needed. Each output equals\n"
     "`bmpfx apply IN DIR/NAME OP...` byte for byte, noise included.\n"
     "  --                  ends the operations and the options; the INs follow\n"
     "  --files-from FILE   more INs, one path per line (- for standard input);\n"
     "                      empty lines are skipped, and one carriage return\n"
     "                      at the end of a line is removed\n"
     "  -0 or --null        the list's names end with a NUL byte instead, as\n"
     "                      find -print0 writes them; all other bytes are kept\n"
     "  -j N                N files at once (default: every core)\n"
     "  --skip-existing     leave outputs that are files already alone, to resume\n"
     "                      a batch (a dangling link or a folder is run)\n"
     "  --progress          done/total, files per second, time left and failures\n"
     "                      on standard error (the default on a terminal)\n"
     "  --quiet             only errors\n"
     "Options go before -- and every word after it is an IN. Two INs with the\n"
     "same file name, or an output that is the same file as any IN (a hard link,\n"
     "or a symbolic link to it), are usage errors; an IN that is the same file as\n"
     "an earlier one is skipped with a warning. No IN at all (an empty list) is\n"
     "nothing to do, and exit 0.\n"
     "A file that fails is reported and the others go on; the exit code is 1\n"
     "when any failed. The last line counts the files done, failed and skipped.\n",
     {kBatchValues, kBatchFlags, true},
     0,
     kAnyNumber,
     "operations",
     RunBatch},
    {"help",
     "bmpfx help [COMMAND]",
     "show the help of the program or of one command",
     "Shows the help of the program, or of COMMAND. bmpfx help COMMAND,\n"
     "bmpfx COMMAND --help and bmpfx --help COMMAND print the same text.\n",
     {},
     0,
     1,
     "at most one COMMAND",
     RunHelp},
}};

// A wrong count for paste reads, for example, "expected SRC, DST, OUT, X and Y, got 3 operands". A
// count of exactly 1 takes the singular "operand".
std::string CountProblem(const Command& command, std::size_t got) {
    return "expected " + std::string(command.operands) + ", got " + std::to_string(got) +
           (got == 1 ? " operand" : " operands");
}

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const Command> Commands() {
    return kCommands;
}

// The name must match an entry exactly, with case counting. The loop stops at the first match and
// gives nullptr when none matches.
const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

namespace {

// Where a command's OUT stands among its operands; batch names its outputs
// itself.
std::optional<std::size_t> OutputOperand(std::string_view command) {
    if (command == "paste") return 2;  // SRC DST OUT X Y
    // A command that writes a file gets the other-format check in RunCommand only if its name is
    // listed here. info, batch and help give nothing.
    for (const std::string_view writer : {"fun", "noise", "convert", "apply", "rescale"}) {
        if (command == writer) return 1;  // IN OUT ...
    }
    return std::nullopt;
}

}  // namespace

int RunCommand(const Command& command, std::span<char* const> words) {
    std::string problem;
    // The words are parsed against this command's own OptionSet. On failure, problem holds the
    // text for the usage error.
    const auto args = ParseArguments(words, command.options, problem);
    if (!args) return UsageError(command.name, problem);
    // --help is answered before the operand count or any option value is checked. So "bmpfx paste
    // --help" with no operands still prints the help.
    if (args->help) {
        PrintHelp(command.name);
        return kExitOk;
    }
    // This check runs only for commands whose OptionSet turns it on, and it fills problem when it
    // fails.
    if (command.options.maxPixels && !MaxPixels(*args, problem)) {
        return UsageError(command.name, problem);
    }
    // Checked before the count: "--depth IN OUT" takes IN as the depth, and
    // the bad value says more than a missing operand.
    if (DepthOption(*args) == 0) return UsageError(command.name, DepthProblem(*args));
    const std::size_t count = args->operands.size();
    // For example, rescale with three operands is refused here as "expected IN, OUT, MODE and N,
    // got 3 operands".
    if (count < command.minOperands || count > command.maxOperands) {
        return UsageError(command.name, CountProblem(command, count));
    }
    // An output named as another format is refused before anything is read.
    if (const auto out = OutputOperand(command.name); out && *out < count) {
        // An OUT that names another image format becomes a usage error before any input is opened.
        if (const auto problem = OtherFormatOutput(args->operands[*out])) {
            return UsageError(command.name, *problem);
        }
    }
    // The handler gets arguments that have passed every check above, and it returns the exit code.
    return command.run(*args);
}

int RunHelp(const Arguments& args) {
    if (args.operands.empty()) {
        // With no operand, PrintHelp is given an empty name, and that stands for the program's own
        // help. RunCommand has already limited the operands to one.
        PrintHelp("");
        return kExitOk;
    }
    // For an unknown name, the names of all the table's commands are gathered so that DidYouMean
    // can suggest the nearest one in the usage error.
    if (FindCommand(args.operands[0]) == nullptr) {
        std::vector<std::string_view> names;
        for (const Command& command : kCommands)
            names.push_back(command.name);
        return UsageError(
            "help", "no such command: " + args.operands[0] + DidYouMean(args.operands[0], names));
    }
    PrintHelp(args.operands[0]);
    return kExitOk;
}

}  // namespace bmpfx::cli
