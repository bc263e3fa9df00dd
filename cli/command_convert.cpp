// convert: read a bitmap and write it again, at another depth if asked.
#include <cstdio>
#include <functional>
#include <string>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/canvas/flow.h>

#include "commands.h"
#include "depth_option.h"
#include "exit_codes.h"
#include "input_file.h"
#include "max_pixels_option.h"
#include "output_file.h"
#include "usage.h"

namespace bmpfx::cli {

int RunConvert(const Arguments& args) {
    const auto depth = DepthOption(args);
    if (depth == 0) return UsageError("convert", DepthProblem(args));
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    if (const auto problem = OutputProblem(out)) return WriteError(out, *problem);
    const auto save = [&](const std::function<bool(const char*, std::string&)>& write) {
        return WriteOutputReading(in, out, args.Has("--sync"), write);
    };

    InputImage image;
    if (const auto reason = ReadInputImage(in, InputReadOptions(args), image))
        return ReadError(in, *reason);
    // A file whose rows can be read as they are needed is written a band at
    // a time, never held whole; one stored at a depth bmpfx does not write
    // is read whole, with a warning.
    if (image.rows) {
        const int loadedDepth = image.rows->Shape().BitDepth();
        if (depth || loadedDepth >= 24 || image.storedBits == loadedDepth) {
            Flow flow = Flow::FromFile(std::move(image.rows));
            return save([&](const char* path, std::string& readFailure) {
                return depth ? flow.SaveAndRelease(path, *depth, &readFailure)
                             : flow.SaveAsLoadedAndRelease(path, &readFailure);
            });
        }
        if (const auto failure = image.rows->ReadWhole(image.bitmap)) {
            return ReadError(in, failure->kind == RowReadFailure::Kind::kMemory
                                     ? NotEnoughMemory(image.rows->Width(), image.rows->Height())
                                     : Describe(*failure));
        }
    }
    Bitmap& bitmap = image.bitmap;
    const int storedBits = image.storedBits;
    if (!depth && storedBits != bitmap.BitDepth()) {
        std::fprintf(stderr,
                     "bmpfx: warning: %s has %d bits per pixel, a depth bmpfx does not write; "
                     "it is written at %d\n",
                     in.c_str(), storedBits, bitmap.BitDepth());
    }
    if (depth) bitmap.SetBitDepth(*depth);
    return save([&](const char* path, std::string&) { return bitmap.WriteToFile(path); });
}

}  // namespace bmpfx::cli
