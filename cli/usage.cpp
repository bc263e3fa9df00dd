#include "cli/usage.h"

#include <array>
#include <cstdio>

#include "cli/exit_codes.h"
#include "cli/operations.h"

namespace bmpfx::cli {
namespace {

struct CommandHelp {
    std::string_view name;
    std::string_view usage;
    std::string_view description;
};

constexpr std::array<CommandHelp, 8> kCommands{{
    {"fun", "bmpfx fun IN OUT MODE",
     "Distorts IN through the shared library's BMPFun and writes a 24-bit BMP file.\n"
     "MODE 0 is a vertical sine wave (same size), 1 a polar mapping into a square\n"
     "of side 2 x height + 1, 2 the polar mapping into the input's size.\n"
     "An unreadable IN prints \"Error loading image: IN\" and exits with 255.\n"},
    {"noise", "bmpfx noise IN OUT",
     "Adds random colour noise to every pixel through the shared library's BMPNoise\n"
     "and writes a 24-bit BMP file. The generator is never seeded, so a fresh run\n"
     "gives the same result every time.\n"
     "An unreadable IN prints \"Error loading image: IN\" and exits with 255.\n"},
    {"convert", "bmpfx convert [--depth D] IN OUT",
     "Reads IN and writes it again, at depth D (1, 4, 8, 16, 24 or 32) when given,\n"
     "else at the file's own depth. Colours are reduced to the default palette at\n"
     "1, 4 and 8 bits, and to 5-6-5 bits at 16 bits.\n"},
    {"apply", "bmpfx apply [--depth D] IN OUT OP...",
     "Loads IN as a canvas, runs each OP in order and writes a D-bit file (24 by\n"
     "default). Operations:\n"},
    {"rescale", "bmpfx rescale IN OUT MODE N",
     "Rescales IN with bilinear interpolation and writes a 24-bit file. MODE:\n"
     "  P  N percent of both sides\n"
     "  W  width N, height in proportion\n"
     "  H  height N, width in proportion\n"
     "  F  N on the longer side (W for a wide image, else H)\n"},
    {"info", "bmpfx info IN",
     "Prints the file header and the info header of IN, one field per line, and\n"
     "whether the reader accepts the file.\n"},
    {"paste", "bmpfx paste SRC DST OUT X Y [--transparent RRGGBB] [--from LEFT,RIGHT,ROW_A,ROW_B]",
     "Copies SRC, or the rectangle of columns LEFT..RIGHT and rows ROW_A..ROW_B of it,\n"
     "into DST with its top-left corner at (X, Y), clipped to both images, and\n"
     "writes the result at DST's depth. Pixels of the transparent colour (hex red,\n"
     "green, blue) are skipped.\n"},
    {"help", "bmpfx help [COMMAND]", "Shows the help of the program or of one command.\n"},
}};

constexpr std::string_view kProgramUsage = "bmpfx COMMAND ARGS... (bmpfx --help for the commands)";

const CommandHelp* Find(std::string_view name) {
    for (const CommandHelp& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

}  // namespace

std::string_view UsageLine(std::string_view command) {
    const CommandHelp* help = Find(command);
    return help != nullptr ? help->usage : kProgramUsage;
}

void PrintHelp(std::string_view command) {
    const CommandHelp* help = Find(command);
    if (help == nullptr) {
        std::printf(
            "bmpfx: image effects on Windows BMP files (1, 4, 8, 16, 24 and 32 bits).\n\n"
            "usage: %.*s\n\ncommands:\n",
            static_cast<int>(kProgramUsage.size()), kProgramUsage.data());
        for (const CommandHelp& c : kCommands) {
            std::printf("  %.*s\n", static_cast<int>(c.usage.size()), c.usage.data());
        }
        std::printf(
            "\nbmpfx COMMAND --help shows the help of one command.\n"
            "Exit codes: 0 done, 1 a file that cannot be read or written, 2 a usage error,\n"
            "255 an unreadable input of fun or noise.\n"
            "An output file is replaced only once the new one is complete.\n");
        return;
    }
    std::printf("usage: %.*s\n\n%.*s", static_cast<int>(help->usage.size()), help->usage.data(),
                static_cast<int>(help->description.size()), help->description.data());
    if (help->name == "apply") PrintOperationHelp();
}

int UsageError(std::string_view command, const std::string& problem) {
    const std::string_view usage = UsageLine(command);
    std::fprintf(stderr, "bmpfx: %s\nusage: %.*s\n", problem.c_str(),
                 static_cast<int>(usage.size()), usage.data());
    return kExitUsage;
}

int ReadError(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "bmpfx: cannot read %s: %s\n", path.c_str(), reason.c_str());
    return kExitFileError;
}

int WriteError(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "bmpfx: cannot write %s: %s\n", path.c_str(), reason.c_str());
    return kExitFileError;
}

}  // namespace bmpfx::cli
