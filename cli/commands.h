// The subcommands of the bmpfx program. Each takes the words after its name
// and gives the exit code.
#pragma once

#include <span>

namespace bmpfx::cli {

int RunFun(std::span<char* const> words);
int RunNoise(std::span<char* const> words);
int RunConvert(std::span<char* const> words);
int RunApply(std::span<char* const> words);
int RunRescale(std::span<char* const> words);
int RunInfo(std::span<char* const> words);
int RunPaste(std::span<char* const> words);

}  // namespace bmpfx::cli
