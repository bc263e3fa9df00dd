// An interrupted run ends at once, by its signal, and leaves the old output
// or the complete new one, never a part of one, and no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "helpers/test_support.h"

extern char** environ;

namespace bmpfx::testing {
namespace {

pid_t Start(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(BMPFX_CLI_COMMAND)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Signals that whoever runs the tests ignores (nohup) take their default
    // action in the program.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

std::size_t FilesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

TEST(Interrupt, LeavesTheOldOrTheNewFileAndNoTemporary) {
    TempDir dir;
    const std::string in = dir.File("big.bmp");
    ASSERT_TRUE(VariedCanvas(1200, 800).Save(in.c_str()));

    struct Job {
        std::vector<std::string> args;
        const char* name;
    };
    const std::string out = dir.File("out.bmp");
    const std::vector<Job> jobs{{{"convert", "--depth", "8", in, out}, "convert"},
                                {{"noise", in, out}, "noise"},
                                {{"fun", in, out, "0"}, "fun"},
                                {{"apply", in, out, "blur=3"}, "apply"}};
    const Bytes old{'o', 'l', 'd'};
    for (const Job& job : jobs) {
        WriteFileBytes(out, {});
        ASSERT_EQ(RunBmpfx(job.args).exitCode, 0) << job.name;
        const Bytes fresh = ReadFileBytes(out);
        int runs = 0;
        int sawOld = 0;
        int sawNew = 0;
        for (int delayMs : {0, 10, 40, 120}) {
            for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
                WriteFileBytes(out, old);
                const pid_t pid = Start(job.args);
                ASSERT_GT(pid, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                ::kill(pid, signal);
                int status = 0;
                ::waitpid(pid, &status, 0);
                ++runs;
                const Bytes now = ReadFileBytes(out);
                sawOld += now == old;
                sawNew += now == fresh;
                // A run that the signal reached dies of it; one that had
                // already finished exits 0 with the new file.
                const bool diedOfIt = WIFSIGNALED(status) && WTERMSIG(status) == signal;
                const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                EXPECT_TRUE(diedOfIt || (finished && now == fresh))
                    << job.name << " after " << delayMs << " ms: status " << status;
                EXPECT_EQ(FilesIn(dir.path()), 2u)
                    << job.name << " after " << delayMs << " ms: a temporary file was left behind";
            }
        }
        EXPECT_EQ(sawOld + sawNew, runs)
            << job.name << ": a run left neither the old nor the new file";
    }
}

// Processor time in seconds that a process has used: its whole run's from
// wait4's report, or the time so far of one still running, from /proc.
double Seconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SecondsSoFar(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the name in parentheses, which may hold spaces: utime
    // and stime are the 14th and 15th of the line, in clock ticks.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The long effects of the shared library stop as soon as the signal comes,
// long before the work would have ended. Measured in the processor time the
// program uses, not in the time on the clock, so that a loaded machine moves
// neither figure: the signal goes when a run has used a third of what a whole
// run uses, and the run may then use at most another third.
TEST(Interrupt, LongEffectsEndPromptly) {
    TempDir dir;
    const std::string in = dir.File("large.bmp");
    ASSERT_TRUE(VariedCanvas(4000, 3000).Save(in.c_str()));
    const std::string out = dir.File("out.bmp");
    struct Job {
        std::vector<std::string> args;
        int signal;
    };
    for (const Job& job : {Job{{"noise", in, out}, SIGINT}, Job{{"fun", in, out, "1"}, SIGTERM}}) {
        int status = 0;
        rusage usage{};
        const pid_t whole = Start(job.args);
        ASSERT_GT(whole, 0);
        ASSERT_EQ(::wait4(whole, &status, 0, &usage), whole);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << job.args[0];
        const double wholeSeconds = Seconds(usage);

        WriteFileBytes(out, {'o', 'l', 'd'});
        const pid_t pid = Start(job.args);
        ASSERT_GT(pid, 0);
        while (SecondsSoFar(pid) < wholeSeconds / 3 && ::waitpid(pid, &status, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(pid, job.signal);
        ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == job.signal) << job.args[0];
        EXPECT_LT(Seconds(usage), wholeSeconds * 2 / 3)
            << job.args[0] << " went on after the signal";
        EXPECT_EQ(ReadFileBytes(out), (Bytes{'o', 'l', 'd'})) << job.args[0];
        EXPECT_EQ(FilesIn(dir.path()), 2u) << job.args[0];
    }
}

}  // namespace
}  // namespace bmpfx::testing
