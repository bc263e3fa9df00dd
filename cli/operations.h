// The operations of `bmpfx apply`: one argument word each, NAME or NAME=VALUE.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <bmpfx/canvas/canvas.h>

namespace bmpfx::cli {

// Why an operation could not run on the canvas it was given.
struct StepFailure {
    int exitCode;
    std::string message;
};

// One parsed operation, ready to run on a canvas.
struct Step {
    std::string word;
    std::function<std::optional<StepFailure>(Canvas&)> run;
};

// What the command line says about every operation of a chain.
struct ChainOptions {
    bool allowTruncated = false;  // paste= reads a damaged SRC
};

// Parses one word; on failure gives nothing and sets `problem`.
std::optional<Step> ParseOperation(std::string_view word, const ChainOptions& options,
                                   std::string& problem);
// Parses every word, or gives the first problem.
std::optional<std::vector<Step>> ParseOperations(std::span<const std::string> words,
                                                 const ChainOptions& options, std::string& problem);

// The table of operations, for `bmpfx apply --help`.
void PrintOperationHelp();

}  // namespace bmpfx::cli
