/*
 * Prints the help of the program and of each command on standard output, and formats usage, read
 * and write errors on standard error, giving the matching exit codes. Commands are looked up with
 * FindCommand, and a name it does not find falls back to the program's usage line and general
 * help. A command's help gets extra paragraphs chosen by the options its table entry lists.
 */
#include "usage.h"

#include <algorithm>
#include <cstdio>

#include "chain_words.h"
#include "commands.h"
#include "exit_codes.h"
#include "input_file.h"

namespace bmpfx::cli {
namespace {

constexpr std::string_view kProgramUsage = "bmpfx COMMAND ARGS... (bmpfx --help for the commands)";

// fwrite with the view's size writes text that need not end in a null, unlike fputs.
void Print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// True when the command's flag list holds `option`, so a help paragraph about an option appears
// only for commands that accept it.
bool Takes(const Command& command, std::string_view option) {
    const auto flags = command.options.flags;
    return std::find(flags.begin(), flags.end(), option) != flags.end();
}

}  // namespace

std::string_view UsageLine(std::string_view command) {
    const Command* found = FindCommand(command);
    return found != nullptr ? found->usage : kProgramUsage;
}

void PrintHelp(std::string_view name) {
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        Print(
            "bmpfx: image effects on Windows BMP files (1, 4, 8, 16, 24 and 32 bits).\n\nusage: ");
        Print(kProgramUsage);
        Print("\n\ncommands:\n");
        for (const Command& c : Commands())
            std::printf("  %-9.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                        static_cast<int>(c.summary.size()), c.summary.data());
        Print(
            "\nbmpfx COMMAND --help (or bmpfx help COMMAND) shows the usage and help of\n"
            "one command; bmpfx --version prints the version.\n"
            "Exit codes: 0 done, 1 a file that cannot be read or written, 2 a usage error,\n"
            "255 an unreadable input of fun or noise; a signal ends the program with it.\n"
            "An output file is replaced only once the new one is complete; --sync also\n"
            "flushes it to the disk first.\n"
            "Every command that reads images takes --max-pixels N (or BMPFX_MAX_PIXELS):\n"
            "an image of more than N pixels is refused before it is loaded.\n"
            "bmpfx reads and writes BMP files only: a PNG, JPEG, GIF, TIFF or WebP input\n"
            "is named as such, and an OUT ending in .png, .jpg, .jpeg, .gif, .tif, .tiff\n"
            "or .webp is a usage error.\n");
        return;
    }
    Print("usage: ");
    Print(command->usage);
    Print("\n\n");
    Print(command->help);
    // apply lists its operations after its own help text.
    if (command->name == "apply") PrintOperationHelp();
    if (Takes(*command, "--allow-truncated")) {
        Print(
            "\nA damaged input, one that ends before all its pixels, is refused, naming\n"
            "where it ends; with --allow-truncated it is read, and what is missing is\n"
            "white (palette entry 0 in a run-length file).\n");
    }
    // maxPixels is a separate option field rather than a flag word, so it is not checked with
    // Takes.
    if (command->options.maxPixels) {
        Print(
            "\n--max-pixels N refuses an input image of more than N pixels (1 to 268435456,\n"
            "the default) before its pixels are allocated; BMPFX_MAX_PIXELS sets it too,\n"
            "and the option wins.\n");
    }
    if (Takes(*command, "--sync")) {
        Print(
            "\nAn output file is replaced only once the new one is complete. With --sync\n"
            "the new file is also flushed to the disk first, so that not even a power\n"
            "failure right after can leave it short; that costs time on large files.\n");
    }
    // The paragraph on - operands is chosen by command name rather than by an option.
    if (command->name == "convert" || command->name == "apply" || command->name == "rescale" ||
        command->name == "paste" || command->name == "fun" || command->name == "noise") {
        Print(
            "\nA file operand may be - for standard input or standard output. Standard\n"
            "output receives the file only once it is complete, and never a terminal.\n");
    }
}

int UsageError(std::string_view command, const std::string& problem) {
    const std::string_view usage = UsageLine(command);
    // %.*s with the view's size prints the usage line, which need not end in a null.
    std::fprintf(stderr, "bmpfx: %s\nusage: %.*s\n", problem.c_str(),
                 static_cast<int>(usage.size()), usage.data());
    return kExitUsage;
}

int ReadError(const std::string& path, const std::string& reason) {
    // CannotRead builds the message after the prefix; only the exit code is decided here.
    std::fprintf(stderr, "bmpfx: %s\n", CannotRead(path, reason).c_str());
    return kExitFileError;
}

int WriteError(const std::string& path, const std::string& reason) {
    // "-" is shown as standard output; other paths go through ShownName.
    std::fprintf(stderr, "bmpfx: cannot write %s: %s\n",
                 path == "-" ? "standard output" : ShownName(path).c_str(), reason.c_str());
    return kExitFileError;
}

}  // namespace bmpfx::cli
