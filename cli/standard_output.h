// Text on standard output (info, help, --version), checked as it goes.
#pragma once

#include <optional>

namespace bmpfx::cli {

// Flushes standard output and checks every write so far. Nothing when all
// went well. A reader that closed the pipe ends the program at once by
// SIGPIPE, silently, as `cat` does; any other failure is reported
// ("bmpfx: cannot write standard output: no space left on device") and gives
// kExitFileError.
std::optional<int> CheckTextOutput();

// The exit code of a command that printed text: `exitCode`, unless the text
// could not all be written.
int FinishTextOutput(int exitCode);

}  // namespace bmpfx::cli
