// apply: a chain of toolkit operations over a canvas.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "commands.h"
#include "depth_option.h"
#include "exit_codes.h"
#include "input_file.h"
#include "operations.h"
#include "output_file.h"
#include "usage.h"

namespace bmpfx::cli {

int RunApply(const Arguments& args) {
    const auto depth = DepthOption(args);
    if (depth == 0) return UsageError("apply", DepthProblem(args));
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    if (args.operands.size() == 2) {
        return UsageError("apply", "no operation given; bmpfx convert IN OUT copies a file");
    }

    // Every word is checked before any work is done.
    std::string problem;
    const auto steps = ParseOperations(std::span(args.operands).subspan(2),
                                       {args.Has("--allow-truncated")}, problem);
    if (!steps) return UsageError("apply", problem);
    if (const auto problem = OutputProblem(out)) return WriteError(out, *problem);

    Bitmap bitmap;
    if (const auto reason = ReadInputFile(in, bitmap, args.Has("--allow-truncated")))
        return ReadError(in, *reason);
    const char* const inName = in == "-" ? "standard input" : in.c_str();
    SaveResult save;
    std::optional<CanvasResult> loaded;
    if (steps->size() == 1 && steps->front().runAlone) {
        // No canvas: the result is made from the loaded image as it is written.
        steps->front().runAlone(bitmap, save);
    } else {
        const int width = bitmap.Width();
        const int height = bitmap.Height();
        loaded.emplace(Canvas::FromBitmap(std::move(bitmap)));
        if (!*loaded) {
            const std::string reason = loaded->error() == CanvasError::kOutOfMemory
                                           ? NotEnoughMemory(width, height)
                                           : Describe(loaded->error());
            std::fprintf(stderr, "bmpfx: %s: %s\n", inName, reason.c_str());
            return kExitFileError;
        }
        if (const auto failure = RunSteps(*steps, **loaded, save)) {
            if (failure->exitCode == kExitUsage) return UsageError("apply", failure->message);
            std::fprintf(stderr, "bmpfx: %s: %s\n", inName, failure->message.c_str());
            return failure->exitCode;
        }
    }
    const int saveDepth = depth.value_or(24);
    if (const auto failure = WriteOutputFile(
            out, args.Has("--sync"), [&](const char* path) { return save(path, saveDepth); })) {
        return WriteError(out, *failure);
    }
    return kExitOk;
}

}  // namespace bmpfx::cli
