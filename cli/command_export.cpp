// fun and noise: the program as a host of the shared library's two exports.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <bmpfx/bmp/header_fields.h>
#include <bmpfx/bmpfx.h>

#include "commands.h"
#include "exit_codes.h"
#include "max_pixels_option.h"
#include "output_file.h"
#include "pipeline/numbers.h"
#include "support/export_paths.h"
#include "support/files.h"
#include "support/standard_streams.h"
#include "support/system_error.h"
#include "support/temporary_file.h"
#include "usage.h"

namespace bmpfx::cli {
namespace {

// A stream (standard input, or a pipe or device given by name) kept in a
// temporary file, since an export reads its input by name, and opening a
// pipe again would find nothing, or wait. What does not begin as a BMP file
// does ("BM") is kept no further: the export refuses it whatever follows.
// Gives the error number of a failed read or write.
int KeepStream(int in, const char* name, TemporaryFile& copy) {
    if (const int error = copy.CreateInTemporaryFolder(name)) return error;
    const int out = OpenWriteOnly(copy.path().c_str());
    if (out < 0) return errno;
    char buffer[1 << 16];
    std::string head;  // the first two bytes
    int error = 0;
    while (error == 0) {
        const std::int64_t got = ReadSome(in, buffer, sizeof buffer);
        if (got <= 0) {
            // A folder as standard input fails here; the export would refuse it as well.
            if (got < 0 && errno != EISDIR) error = errno;
            break;
        }
        if (!WriteAll(out, buffer, static_cast<std::size_t>(got))) error = errno;
        if (head.size() < 2) {
            head.append(buffer,
                        std::min<std::size_t>(2 - head.size(), static_cast<std::size_t>(got)));
            if (head.size() == 2 && head != "BM") break;
        }
    }
    if (const int closeError = CloseDescriptor(out); closeError != 0 && error == 0)
        error = closeError;
    return error;
}

// Keeps IN in `copy` when it is a stream: standard input, or a name that
// opens as something other than a regular file or a folder (/dev/stdin, a
// FIFO, a shell's process substitution). IN is opened once. Gives the path
// the export reads, or nothing with the error number in `error`.
std::optional<std::string> ExportInput(const std::string& in, TemporaryFile& copy, int& error) {
    error = 0;
    if (in == "-") {
        error = KeepStream(kStandardInput, "bmpfx-stdin", copy);
        if (error != 0) return std::nullopt;
        return copy.path();
    }
    const int fd = OpenReadOnly(in.c_str());
    // What cannot be opened is for the export's own rules to refuse.
    if (fd < 0) return in;
    FileKind kind;
    if (!DescribeFile(fd, kind) || kind.regular || kind.folder) {
        CloseDescriptor(fd);
        return in;
    }
    error = KeepStream(fd, "bmpfx-input", copy);
    CloseDescriptor(fd);
    if (error != 0) return std::nullopt;
    return copy.path();
}

// Runs one export with UTF-16 paths. The export writes to a temporary file that
// takes OUT's place only when it is complete. Whether the export would refuse
// IN is found out first, by its own rules, so that the export itself never
// prints or ends the process on an unreadable input.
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
    // Only the exports take their paths through the locale; loading it costs
    // the other commands a millisecond.
    UseEnvironmentLocale();
    if (!ToExportPath(in)) return UsageError(command, "IN is not valid text in the current locale");
    if (const auto problem = OutputProblem(out)) return WriteError(out, *problem);

    TemporaryFile stream;
    int error = 0;
    const auto input = ExportInput(in, stream, error);
    if (!input) return ReadError(in, SystemErrorText(error));
    const std::string& inPath = *input;
    // An image over the program's pixel limit is refused as the export
    // refuses an input it cannot read.
    if (CheckStrictRead(inPath.c_str(), InputReadOptions(args).maxPixels) != ReadResult::kOk) {
        std::fprintf(stderr, "Error loading image: %s\n", in.c_str());
        return kExitLoadFailure;
    }
    const auto wideIn = ToExportPath(inPath);
    const auto failure = WriteOutputFile(out, args.Has("--sync"), [&](const char* path) {
        const auto wideOut = ToExportPath(path);
        if (!wideOut) return false;
        // An export that fails after all prints its message on standard
        // error, and only a complete image ever reaches standard output.
        const StandardOutputToError hold;
        callExport(wideIn->c_str(), wideOut->c_str(), mode);
        return true;
    });
    if (failure) return WriteError(out, *failure);
    return kExitOk;
}

}  // namespace

int RunFun(const Arguments& args) {
    return RunExport("fun", args, [](const bmpfx_char16* in, const bmpfx_char16* out, int mode) {
        BMPFun(in, out, mode);
    });
}

int RunNoise(const Arguments& args) {
    return RunExport("noise", args, [](const bmpfx_char16* in, const bmpfx_char16* out, int) {
        BMPNoise(in, out);
    });
}

}  // namespace bmpfx::cli
