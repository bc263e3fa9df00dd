// batch: an apply chain over many files, several at once. Each file runs in a
// child process of this program (`bmpfx apply`), so every output equals the
// one a fresh `apply` gives, the noise effects' unseeded draws included, and
// a failing file cannot take the others down.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "chain_words.h"
#include "commands.h"
#include "depth_option.h"
#include "exit_codes.h"
#include "input_file.h"
#include "max_pixels_option.h"
#include "output_file.h"
#include "pipeline/numbers.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/process.h"
#include "support/standard_streams.h"
#include "support/system_error.h"
#include "support/termination_signals.h"
#include "usage.h"

namespace bmpfx::cli {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The most files run at once; each is a process of its own.
constexpr int kMaxWorkers = 256;

// The toolkit's names are UTF-8 on every system, and taken so here.
fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string FileNameOf(const std::string& path) {
    const std::u8string name = PathOf(path).filename().u8string();
    return std::string(name.begin(), name.end());
}

// The text of a failed file-system call, as SystemErrorText gives it.
std::string ErrorText(const std::error_code& error) {
    const std::error_condition condition = error.default_error_condition();
    if (condition.category() == std::generic_category()) return SystemErrorText(condition.value());
    return error.message();
}

// Splits a --files-from list into names. With `nulSeparated` (-0) every byte
// between two NULs is part of a name, as with `xargs -0`; otherwise a name is
// a line, without one trailing carriage return, and a line holding a NUL is
// refused (the list was meant for -0). Empty names are skipped. Gives the
// problem, if any.
std::optional<std::string> SplitList(std::string_view list, bool nulSeparated,
                                     std::vector<std::string>& paths) {
    const char separator = nulSeparated ? '\0' : '\n';
    std::size_t lineNumber = 0;
    while (!list.empty()) {
        ++lineNumber;
        const std::size_t end = std::min(list.find(separator), list.size());
        std::string_view name = list.substr(0, end);
        list.remove_prefix(std::min(end + 1, list.size()));
        if (!nulSeparated) {
            if (name.ends_with('\r')) name.remove_suffix(1);
            if (name.find('\0') != std::string_view::npos) {
                return "line " + std::to_string(lineNumber) +
                       " holds a NUL byte; -0 reads a list of NUL-separated names";
            }
        }
        if (!name.empty()) paths.emplace_back(name);
    }
    return std::nullopt;
}

// One file's run: the child process and where its messages arrive.
struct Running {
    std::size_t index;
    int messages;  // read end of the child's standard error
};

// The environment of a child: ours, with the per-image thread count set.
std::vector<std::string> ChildEnvironment(int threads) {
    std::vector<std::string> variables;
    for (std::string& variable : CurrentEnvironment()) {
        if (std::string_view(variable).starts_with("BMPFX_THREADS=")) continue;
        variables.push_back(std::move(variable));
    }
    variables.push_back("BMPFX_THREADS=" + std::to_string(threads));
    return variables;
}

// The lines that report a child's failure, each naming the input once: a
// line of the child's that names it already stays as it is, and the others
// get it in front. The usage lines are left out.
std::vector<std::string> FailureLines(const std::string& input, const std::string& messages,
                                      const ChildEnd& end) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < messages.size()) {
        std::size_t end = messages.find('\n', start);
        if (end == std::string::npos) end = messages.size();
        std::string_view line(messages.data() + start, end - start);
        start = end + 1;
        if (line.empty() || line.starts_with("usage: ")) continue;
        if (line.starts_with("bmpfx: ")) line.remove_prefix(7);
        const bool named = line.find(input) != std::string_view::npos;
        lines.push_back("bmpfx: " + (named ? "" : input + ": ") + std::string(line));
    }
    if (end.signalled) {
        lines.push_back("bmpfx: " + input + ": " + DescribeSignalledEnd(end));
    } else if (lines.empty()) {
        lines.push_back("bmpfx: " + input + ": failed with exit code " + std::to_string(end.code));
    }
    return lines;
}

class Progress {
  public:
    Progress(bool shown, std::size_t total)
        : shown_(shown),
          terminal_(IsTerminal(kStandardError)),
          total_(total),
          start_(Clock::now()) {}
    // `done` files of which `skipped` were left alone, as their outputs
    // existed: the rate counts only the files run.
    void Update(std::size_t done, std::size_t skipped, std::size_t failed) {
        if (!shown_) return;
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        const double rate = seconds > 0 ? static_cast<double>(done - skipped) / seconds : 0.0;
        std::fprintf(stderr, "%s%zu/%zu done, %.1f files/s", terminal_ ? "\r" : "", done, total_,
                     rate);
        if (rate > 0 && done < total_) {
            std::fprintf(stderr, ", %.0f s left", static_cast<double>(total_ - done) / rate);
        }
        std::fprintf(stderr, ", %zu failed%s", failed, terminal_ ? "\033[K" : "\n");
        if (terminal_ && done == total_) std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    // A message on a line of its own, not into the progress line.
    void Message(const std::string& text) {
        std::fprintf(stderr, shown_ && terminal_ ? "\r\033[K%s\n" : "%s\n", text.c_str());
    }

  private:
    bool shown_;
    bool terminal_;
    std::size_t total_;
    Clock::time_point start_;
};

// Everything a batch needs, checked before any work starts.
struct Plan {
    std::vector<std::string> operations;
    std::vector<std::string> inputs;
    std::size_t duplicates = 0;        // inputs left out as the same file as an earlier one
    std::vector<std::string> outputs;  // one for each input
    std::vector<std::string> command;  // bmpfx apply and its options, before IN OUT OP...
    int workers = 1;
    bool skipExisting = false;
    bool quiet = false;
    bool progress = false;
};

bool NulSeparated(const Arguments& args) {
    return args.Has("-0") || args.Has("--null");
}

// Fills the plan from the arguments, or reports the problem and gives the
// exit code.
std::optional<int> MakePlan(const Arguments& args, Plan& plan) {
    const auto depth = DepthOption(args);
    if (depth == 0) return UsageError("batch", DepthProblem(args));
    const std::string* outDir = args.Value("--out-dir");
    if (outDir == nullptr || outDir->empty()) return UsageError("batch", "--out-dir DIR is needed");
    if (args.Has("--progress") && args.Has("--quiet")) {
        return UsageError("batch", "--progress and --quiet cannot go together");
    }
    plan.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (const std::string* jobs = args.Value("-j")) {
        const auto n = ParseInt(*jobs);
        if (!n || *n < 1 || *n > kMaxWorkers) {
            return UsageError("batch",
                              "-j must be 1 to " + std::to_string(kMaxWorkers) + ", not " + *jobs);
        }
        plan.workers = *n;
    }
    plan.skipExisting = args.Has("--skip-existing");
    plan.quiet = args.Has("--quiet");
    plan.progress = !plan.quiet && (args.Has("--progress") || IsTerminal(kStandardError));

    const auto split =
        static_cast<std::ptrdiff_t>(args.operandsBeforeSeparator.value_or(args.operands.size()));
    plan.operations.assign(args.operands.begin(), args.operands.begin() + split);
    plan.inputs.assign(args.operands.begin() + split, args.operands.end());
    std::string problem;
    if (plan.operations.empty()) {
        std::string hint;
        if (ParseStage(*outDir, {}, problem)) {
            hint = " (--out-dir took " + *outDir + " as the folder; give the folder after it)";
        }
        return UsageError(
            "batch", "no operation given" + hint + "; bmpfx convert copies a file without one");
    }
    if (!Chain::Parse(plan.operations, ProgramChainOptions(InputReadOptions(args)), problem)) {
        return UsageError("batch", problem);
    }
    const std::string* list = args.Value("--files-from");
    if (list == nullptr && !args.operandsBeforeSeparator) {
        return UsageError("batch", "no input files: give them after -- or with --files-from");
    }
    if (NulSeparated(args) && list == nullptr) {
        return UsageError("batch", "-0 reads the --files-from list; there is none");
    }
    if (list != nullptr) {
        std::string reason;
        const auto bytes = ReadInputBytes(*list, reason);
        if (!bytes) return ReadError(*list, reason);
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (auto problem = SplitList(text, NulSeparated(args), plan.inputs)) {
            return UsageError("batch", "--files-from " + *list + ": " + *problem);
        }
    }

    // The same file named twice (a.bmp and ./a.bmp, or a hard link) is run once.
    std::map<FileIdentity, std::string> byIdentity;
    std::vector<std::string> distinct;
    for (std::string& in : plan.inputs) {
        const auto identity = in != "-" ? IdentityOf(in.c_str()) : std::nullopt;
        if (identity) {
            const auto [at, fresh] = byIdentity.emplace(*identity, in);
            if (!fresh) {
                ++plan.duplicates;
                if (!plan.quiet) {
                    std::fprintf(stderr, "bmpfx: warning: %s is the same file as %s; skipped\n",
                                 in.c_str(), at->second.c_str());
                }
                continue;
            }
        }
        distinct.push_back(std::move(in));
    }
    plan.inputs = std::move(distinct);
    if (plan.inputs.empty()) return std::nullopt;

    std::map<std::string, const std::string*> byName;
    for (const std::string& in : plan.inputs) {
        if (in == "-") return UsageError("batch", "- cannot be an input of batch");
        const std::string name = FileNameOf(in);
        if (name.empty() || name == "." || name == "..") {
            return UsageError("batch", ShownName(in) + " does not name a file");
        }
        const auto [at, fresh] = byName.emplace(name, &in);
        if (!fresh) {
            return UsageError("batch", *at->second + " and " + in + " would both be written to " +
                                           *outDir + "/" + name);
        }
        plan.outputs.push_back(*outDir + "/" + name);
        if (const auto problem = OtherFormatOutput(plan.outputs.back())) {
            return UsageError("batch", *problem);
        }
        std::error_code error;
        const fs::path output = fs::weakly_canonical(PathOf(plan.outputs.back()), error);
        if (!error && output == fs::weakly_canonical(PathOf(in), error) && !error) {
            return UsageError("batch", "the output of " + in + " would replace it");
        }
    }
    // An output that is an input under another name (a hard link, or a
    // symbolic link in DIR to an input) would be overwritten, and a later
    // input read back after its own output replaced it.
    for (std::size_t i = 0; i < plan.outputs.size(); ++i) {
        const auto identity = IdentityOf(plan.outputs[i].c_str());
        if (!identity) continue;
        const auto input = byIdentity.find(*identity);
        if (input == byIdentity.end()) continue;
        const std::string replaced = input->second == plan.inputs[i] ? "it" : input->second;
        return UsageError("batch", "the output of " + plan.inputs[i] + " would replace " +
                                       replaced + ": " + plan.outputs[i] + " is the same file as " +
                                       input->second);
    }
    std::error_code error;
    fs::create_directories(PathOf(*outDir), error);
    if (error) return WriteError(*outDir, ErrorText(error));

    // This very program, found once.
    std::string reason;
    const std::string program = CurrentProgramPath(reason);
    if (program.empty()) return ReadError("this program", reason);
    plan.command = {program, "apply"};
    if (depth) plan.command.insert(plan.command.end(), {"--depth", std::to_string(*depth)});
    if (args.Has("--allow-truncated")) plan.command.push_back("--allow-truncated");
    if (const std::string* limit = args.Value(kMaxPixelsOption)) {
        plan.command.insert(plan.command.end(), {std::string(kMaxPixelsOption), *limit});
    }
    if (args.Has("--sync")) plan.command.push_back("--sync");
    plan.command.push_back("--");
    return std::nullopt;
}

// Runs the plan's files, `workers` at a time; gives the exit code.
int RunPlan(const Plan& plan) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::string> environment = ChildEnvironment(std::max(1, cores / plan.workers));
    const std::size_t total = plan.inputs.size();
    Progress progress(plan.progress, total);

    std::map<ChildId, Running> running;
    std::size_t next = 0;
    std::size_t done = 0;
    std::size_t skipped = 0;
    std::size_t failed = 0;
    // `failure`: the lines that report it, or nothing when the file succeeded.
    auto finish = [&](const std::optional<std::vector<std::string>>& failure) {
        ++done;
        if (failure) {
            ++failed;
            for (const std::string& line : *failure)
                progress.Message(line);
        }
        progress.Update(done, skipped, failed);
    };
    while (done < total) {
        while (next < total && running.size() < static_cast<std::size_t>(plan.workers)) {
            const std::size_t index = next++;
            if (plan.skipExisting && RegularFileAt(plan.outputs[index].c_str())) {
                ++skipped;
                finish(std::nullopt);
                continue;
            }
            std::vector<std::string> childArgs = plan.command;
            childArgs.insert(childArgs.end(), {plan.inputs[index], plan.outputs[index]});
            childArgs.insert(childArgs.end(), plan.operations.begin(), plan.operations.end());
            // A signal waits until the new child is known to the handler,
            // which passes it on.
            const HoldTerminationSignals hold;
            Child child;
            if (const auto why = StartChild(childArgs, environment, child)) {
                finish(std::vector{"bmpfx: " + plan.inputs[index] + ": cannot start: " + *why});
                continue;
            }
            RegisterChild(child.id);
            running.emplace(child.id, Running{index, child.messages});
        }
        if (running.empty()) continue;
        ChildEnd end;
        if (!WaitForAnyChild(end)) break;
        const auto found = running.find(end.id);
        if (found == running.end()) continue;
        ForgetChild(end.id);
        const std::string messages = ReadToEndAndClose(found->second.messages);
        if (!end.signalled && end.code == kExitOk) {
            finish(std::nullopt);
        } else {
            finish(FailureLines(plan.inputs[found->second.index], messages, end));
        }
        running.erase(found);
    }
    if (!plan.quiet) {
        // Files left alone: outputs that existed, and inputs named twice.
        const std::size_t files = total + plan.duplicates;
        std::fprintf(stderr, "bmpfx: %zu %s", files, files == 1 ? "file" : "files");
        if (files > 0) {
            std::fprintf(stderr, ": %zu done, %zu failed, %zu skipped", done - failed - skipped,
                         failed, skipped + plan.duplicates);
        }
        std::fputc('\n', stderr);
    }
    return failed > 0 ? kExitFileError : kExitOk;
}

}  // namespace

int RunBatch(const Arguments& args) {
    Plan plan;
    if (const auto exitCode = MakePlan(args, plan)) return *exitCode;
    return RunPlan(plan);
}

}  // namespace bmpfx::cli
