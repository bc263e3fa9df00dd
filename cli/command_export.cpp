// fun and noise: the program as a host of the shared library's two exports.
#include <cstdio>
#include <string>

#include <bmpfx/bmpfx.h>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/input_file.h"
#include "cli/numbers.h"
#include "cli/output_file.h"
#include "cli/usage.h"
#include "cli/wide_text.h"

namespace bmpfx::cli {
namespace {

// Runs one export with UTF-16 paths. The export writes to a temporary file that
// takes OUT's place only when it is complete. When IN cannot be read, the
// export prints its message and ends the process (exit code 255) before it
// opens any output, so nothing is left behind.
template <typename Export>
int RunExport(const char* command, const Arguments& args, Export callExport) {
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    int mode = 0;
    if (args.operands.size() == 3) {
        const auto parsed = ParseInt(args.operands[2]);
        if (!parsed || *parsed < 0 || *parsed > 2) {
            return UsageError(command, "MODE must be 0, 1 or 2, not " + args.operands[2]);
        }
        mode = *parsed;
    }
    const auto wideIn = ToUtf16(in);
    if (!wideIn) return UsageError(command, "IN is not valid text in the current locale");
    // The exports cannot read another format: the program says so as they
    // would, but on standard error, and without handing them the file.
    if (OtherFormatReason(in)) {
        std::fprintf(stderr, "Error loading image: %s\n", in.c_str());
        return kExitLoadFailure;
    }

    const auto failure = WriteOutputFile(out, args.Has("--sync"), [&](const char* path) {
        const auto wideOut = ToUtf16(path);
        if (!wideOut) return false;
        callExport(wideIn->c_str(), wideOut->c_str(), mode);
        return true;
    });
    if (failure) return WriteError(out, *failure);
    return kExitOk;
}

}  // namespace

int RunFun(const Arguments& args) {
    return RunExport("fun", args, [](const char16_t* in, const char16_t* out, int mode) {
        BMPFun(in, out, mode);
    });
}

int RunNoise(const Arguments& args) {
    return RunExport("noise", args,
                     [](const char16_t* in, const char16_t* out, int) { BMPNoise(in, out); });
}

}  // namespace bmpfx::cli
