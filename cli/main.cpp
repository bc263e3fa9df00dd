// bmpfx: image effects on Windows BMP files, from the command line.
#include <cstdio>
#include <span>
#include <string_view>

#include <bmpfx/version.h>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/usage.h"
#include "cli/wide_text.h"

namespace {

using Command = int (*)(std::span<char* const>);

struct Entry {
    std::string_view name;
    Command run;
};

constexpr Entry kCommands[] = {
    {"fun", bmpfx::cli::RunFun},         {"noise", bmpfx::cli::RunNoise},
    {"convert", bmpfx::cli::RunConvert}, {"apply", bmpfx::cli::RunApply},
    {"rescale", bmpfx::cli::RunRescale}, {"info", bmpfx::cli::RunInfo},
    {"paste", bmpfx::cli::RunPaste},
};

}  // namespace

int main(int argc, char** argv) {
    bmpfx::cli::UseEnvironmentLocale();
    const std::span<char* const> args(argv, static_cast<std::size_t>(argc));
    if (args.size() < 2) return bmpfx::cli::UsageError("", "no command given");
    const std::string_view name = args[1];
    if (name == "--help" || name == "-h" || name == "help") {
        bmpfx::cli::PrintHelp(args.size() > 2 ? std::string_view(args[2]) : std::string_view());
        return bmpfx::cli::kExitOk;
    }
    if (name == "--version") {
        std::printf("bmpfx %s\n", BMPFX_VERSION_STRING);
        return bmpfx::cli::kExitOk;
    }
    for (const Entry& command : kCommands) {
        if (command.name == name) return command.run(args.subspan(2));
    }
    return bmpfx::cli::UsageError("", "unknown command: " + std::string(name));
}
