// The commands of the bmpfx program: one table holds each command's name,
// usage, help, options and handler; main runs the shared preamble (options,
// --help, operand count) and then the handler.
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string_view>

#include "arguments.h"

namespace bmpfx::cli {

struct Command {
    std::string_view name;
    std::string_view usage;    // "bmpfx convert [--depth D] IN OUT"
    std::string_view summary;  // one line for the program's help
    std::string_view help;     // the rest of `bmpfx CMD --help`
    OptionSet options;
    std::size_t minOperands;
    std::size_t maxOperands;
    std::string_view operands;  // "IN and OUT", for a wrong count
    int (*run)(const Arguments& args);
};

inline constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

std::span<const Command> Commands();
// The command of that name, or nothing.
const Command* FindCommand(std::string_view name);

// Parses the words after the command's name, answers --help, checks the
// number of operands and runs the command. Gives the exit code.
int RunCommand(const Command& command, std::span<char* const> words);

int RunFun(const Arguments& args);
int RunNoise(const Arguments& args);
int RunConvert(const Arguments& args);
int RunApply(const Arguments& args);
int RunRescale(const Arguments& args);
int RunInfo(const Arguments& args);
int RunPaste(const Arguments& args);
int RunBatch(const Arguments& args);
int RunHelp(const Arguments& args);

}  // namespace bmpfx::cli
