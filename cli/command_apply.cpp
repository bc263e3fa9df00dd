// apply: a chain of toolkit operations over an image.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <bmpfx/canvas/flow.h>
#include <bmpfx/pipeline/chain.h>

#include "chain_words.h"
#include "commands.h"
#include "depth_option.h"
#include "exit_codes.h"
#include "input_file.h"
#include "max_pixels_option.h"
#include "output_file.h"
#include "usage.h"

namespace bmpfx::cli {

// Operands 0 and 1 are read without a size check, so the caller must supply at least two.
int RunApply(const Arguments& args) {
    const auto depth = DepthOption(args);
    // Only an engaged zero means --depth was given but refused; no --depth at all passes.
    if (depth == 0) return UsageError("apply", DepthProblem(args));
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    if (args.operands.size() == 2) {
        return UsageError("apply", "no operation given; bmpfx convert IN OUT copies a file");
    }

    // Every word is checked before any work is done.
    const ReadOptions read = InputReadOptions(args);
    std::string problem;
    // The chain reads paste= files with the same read options as IN, so the size limit and
    // truncation rule apply to both.
    const auto chain =
        Chain::Parse(std::span(args.operands).subspan(2), ProgramChainOptions(read), problem);
    if (!chain) return UsageError("apply", problem);
    // Standard input can be consumed only once, so IN and a paste source cannot both take it.
    if (in == "-" && PastesStandardInput(std::span(args.operands).subspan(2))) {
        return UsageError("apply", "IN and paste= cannot both be standard input");
    }
    // The output is checked before the input is read, so a bad OUT fails without the cost of
    // loading.
    if (const auto problem = OutputProblem(out)) return WriteError(out, *problem);

    // A file whose rows can be read as they are needed is never read whole
    // unless a stage needs it so.
    InputImage image;
    if (const auto reason = ReadInputImage(in, read, image)) return ReadError(in, *reason);
    Flow flow = image.rows ? Flow::FromFile(std::move(image.rows))
                           : Flow::FromBitmap(std::move(image.bitmap));
    if (const auto failure = chain->Run(flow)) {
        // A stage that rejects its argument only once it sees the image counts as a usage error;
        // any other failure names the input and exits with the file error code.
        if (failure->kind == StageFailure::Kind::kArgument) {
            return UsageError("apply", failure->message);
        }
        const char* const inName = in == "-" ? "standard input" : in.c_str();
        std::fprintf(stderr, "bmpfx: %s: %s\n", inName, failure->message.c_str());
        return kExitFileError;
    }
    // Without --depth the result is saved at 24 bits.
    const int saveDepth = depth.value_or(24);
    return WriteOutputReading(in, out, args.Has("--sync"),
                              [&](const char* path, std::string& readFailure) {
                                  return flow.SaveAndRelease(path, saveDepth, &readFailure);
                              });
}

}  // namespace bmpfx::cli
