// Help texts and the reporting of usage and file errors.
#pragma once

#include <string>
#include <string_view>

namespace bmpfx::cli {

// The one-line usage of a subcommand ("bmpfx fun IN OUT MODE"), or of the
// program for an empty or unknown name.
std::string_view UsageLine(std::string_view command);
// The full help of a subcommand, or of the program.
void PrintHelp(std::string_view command);

// "bmpfx: PROBLEM" and the usage line on standard error; gives kExitUsage.
int UsageError(std::string_view command, const std::string& problem);
// "bmpfx: cannot read PATH: REASON" ("bmpfx: PATH is a PNG file, not a BMP"
// for another format) on standard error; gives kExitFileError.
int ReadError(const std::string& path, const std::string& reason);
// "bmpfx: cannot write PATH: REASON" on standard error; gives kExitFileError.
int WriteError(const std::string& path, const std::string& reason);

}  // namespace bmpfx::cli
