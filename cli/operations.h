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

// Writes the result of a chain to `path` at `depth`; false when it cannot.
using SaveResult = std::function<bool(const char* path, int depth)>;

// One parsed operation, ready to run on a canvas.
struct Step {
    std::string word;
    std::function<std::optional<StepFailure>(Canvas&)> run;
    // For an operation that, last in a chain, can leave its result unmade
    // until it is written: runs it so and sets `save` to what writes it. The
    // canvas it was given must stay as it is until then.
    std::function<std::optional<StepFailure>(Canvas&, SaveResult& save)> runLast;
    // For an operation that, alone in a chain, can make its result straight
    // from the loaded image as it is written, with no canvas: sets `save` to
    // what writes it. The bitmap must stay as it is until then.
    std::function<void(const Bitmap&, SaveResult& save)> runAlone;
};

// Runs the steps over the canvas in order, up to the first failure. On
// success `save` writes the result: SaveAndRelease of the canvas, unless the
// last step left its result unmade.
std::optional<StepFailure> RunSteps(std::span<const Step> steps, Canvas& canvas, SaveResult& save);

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
