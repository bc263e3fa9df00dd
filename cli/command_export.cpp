// fun and noise: the program as a host of the shared library's two exports.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include <bmpfx/bmp/header_fields.h>
#include <bmpfx/bmpfx.h>

#include "commands.h"
#include "exit_codes.h"
#include "output_file.h"
#include "pipeline/numbers.h"
#include "system_error.h"
#include "temporary_file.h"
#include "usage.h"
#include "wide_text.h"

namespace bmpfx::cli {
namespace {

// Standard input kept in a temporary file, since an export reads its input
// by name. Gives the error number of a failed read or write.
int KeepStandardInput(TemporaryFile& copy) {
    if (const int error = copy.CreateInTemporaryFolder("bmpfx-stdin")) return error;
    const int out = ::open(copy.path().c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) return errno;
    char buffer[1 << 16];
    int error = 0;
    while (error == 0) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // A folder as standard input fails here; the export would refuse it as well.
            if (got < 0 && errno != EISDIR) error = errno;
            break;
        }
        for (ssize_t done = 0; done < got && error == 0;) {
            const ssize_t written =
                ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (written < 0 && errno != EINTR) error = errno;
            if (written > 0) done += written;
        }
    }
    if (::close(out) != 0 && error == 0) error = errno;
    return error;
}

// While it lives, what is printed on standard output goes to standard error:
// an export that fails after all prints its message there, and only a
// complete image ever reaches standard output.
class StandardOutputToError {
  public:
    StandardOutputToError() : saved_(::dup(STDOUT_FILENO)) {
        if (saved_ >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~StandardOutputToError() {
        std::fflush(stdout);
        if (saved_ < 0) return;
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    StandardOutputToError(const StandardOutputToError&) = delete;
    StandardOutputToError& operator=(const StandardOutputToError&) = delete;

  private:
    int saved_;
};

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
    if (!ToUtf16(in)) return UsageError(command, "IN is not valid text in the current locale");
    if (const auto problem = OutputProblem(out)) return WriteError(out, *problem);

    TemporaryFile standardInput;
    if (in == "-") {
        if (const int error = KeepStandardInput(standardInput)) {
            return ReadError(in, SystemErrorText(error));
        }
    }
    const std::string& inPath = in == "-" ? standardInput.path() : in;
    if (CheckStrictRead(inPath.c_str()) != ReadResult::kOk) {
        std::fprintf(stderr, "Error loading image: %s\n", in.c_str());
        return kExitLoadFailure;
    }
    const auto wideIn = ToUtf16(inPath);
    const auto failure = WriteOutputFile(out, args.Has("--sync"), [&](const char* path) {
        const auto wideOut = ToUtf16(path);
        if (!wideOut) return false;
        const StandardOutputToError hold;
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
