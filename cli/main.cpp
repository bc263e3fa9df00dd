// bmpfx: image effects on Windows BMP files, from the command line.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <bmpfx/version.h>

#include "commands.h"
#include "exit_codes.h"
#include "pipeline/nearest_name.h"
#include "standard_output.h"
#include "support/memory_reuse.h"
#include "support/program_entry.h"
#include "support/termination_signals.h"
#include "thread_setting.h"
#include "usage.h"

namespace {

using namespace bmpfx::cli;

int Run(std::span<char* const> args) {
    // Only the program's own name is present, so no command is named in the usage error.
    if (args.size() < 2) return UsageError("", "no command given");
    const std::string_view name = args[1];
    if (name == "--help" || name == "-h") {
        // "bmpfx --help apply" as "bmpfx help apply".
        if (args.size() > 2) return RunCommand(*FindCommand("help"), args.subspan(2));
        PrintHelp("");
        return kExitOk;
    }
    if (name == "--version") {
        if (args.size() > 2) {
            return UsageError("", "--version takes nothing after it, not " + std::string(args[2]));
        }
        std::printf("bmpfx %s\n", BMPFX_VERSION_STRING);
        return kExitOk;
    }
    // Commands are found by exact name; subspan(2) hands the command only the words after its
    // name.
    if (const Command* command = FindCommand(name)) return RunCommand(*command, args.subspan(2));
    // An unknown name is compared with every command's name, so the message can suggest a close
    // one.
    std::vector<std::string_view> names;
    for (const Command& command : Commands())
        names.push_back(command.name);
    return UsageError("", "unknown command: " + std::string(name) + bmpfx::DidYouMean(name, names));
}

}  // namespace

int bmpfx::ProgramMain(int argc, char** argv) {
    // Memory reuse, signal handling and the thread-setting warning are set up before Run, so they
    // are in place before any command starts.
    ReuseFreedMemory();
    HandleTerminationSignals();
    cli::WarnAboutThreadSetting();
    // Text on standard output (help, info, --version) is checked to its end.
    return cli::FinishTextOutput(Run(std::span<char* const>(argv, static_cast<std::size_t>(argc))));
}
