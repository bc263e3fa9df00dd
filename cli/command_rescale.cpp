// rescale: the bitmap layer's in-place bilinear rescale.
#include <string>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bitmap/rescale.h>
#include <bmpfx/limits.h>

#include "commands.h"
#include "exit_codes.h"
#include "input_file.h"
#include "max_pixels_option.h"
#include "output_file.h"
#include "pipeline/numbers.h"
#include "usage.h"

namespace bmpfx::cli {

// RunCommand has already checked that there are exactly four operands, so indexes 0 to 3 are in
// range.
int RunRescale(const Arguments& args) {
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    const auto mode = ParseRescaleMode(args.operands[2]);
    if (!mode) return UsageError("rescale", "MODE must be P, W, H or F, not " + args.operands[2]);
    const auto n = ParseInt(args.operands[3]);
    // N must parse and be at least 1, so "0" and "-5" are refused here as usage errors.
    if (!n || *n < 1) {
        return UsageError("rescale",
                          "N must be a whole number of 1 or more, not " + args.operands[3]);
    }
    if (const auto problem = OutputProblem(out)) return WriteError(out, *problem);

    Bitmap bitmap;
    if (const auto reason = ReadInputFile(in, bitmap, InputReadOptions(args)))
        return ReadError(in, *reason);
    const auto size = RescaledSize(bitmap.Width(), bitmap.Height(), *mode, *n);
    // The product is taken in long long, so two int sides cannot overflow while they are
    // multiplied. When RescaledSize gives nothing, or the area is above kMaxPixels, the refusal
    // comes before any memory is asked for.
    if (!size || static_cast<long long>(size->first) * size->second > kMaxPixels) {
        // RescaledSides gives the sides even when RescaledSize gives nothing, so the message can
        // show the size that was refused.
        const auto [width, height] = RescaledSides(bitmap.Width(), bitmap.Height(), *mode, *n);
        return UsageError("rescale", "a " + std::to_string(bitmap.Width()) + " x " +
                                         std::to_string(bitmap.Height()) + " image would become " +
                                         std::to_string(static_cast<long long>(width)) + " x " +
                                         std::to_string(static_cast<long long>(height)) +
                                         " pixels, more than the limit of " +
                                         std::to_string(kMaxPixels));
    }
    // A false result from Rescale is reported as a read error on IN with a memory message, not as
    // a usage error.
    if (!Rescale(bitmap, *mode, *n)) return ReadError(in, "not enough memory to rescale the image");
    if (const auto failure = WriteOutputFile(
            out, args.Has("--sync"), [&](const char* path) { return bitmap.WriteToFile(path); })) {
        return WriteError(out, *failure);
    }
    return kExitOk;
}

}  // namespace bmpfx::cli
