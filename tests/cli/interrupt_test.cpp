// An interrupted run ends at once, by its signal, and leaves the old output
// or the complete new one, never a part of one, and no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "helpers/test_support.h"

extern char** environ;

namespace bmpfx::testing {
namespace {

using Clock = std::chrono::steady_clock;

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

// The long effects of the shared library stop as soon as the signal comes,
// long before the work would have ended.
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
        const Clock::time_point start = Clock::now();
        ASSERT_EQ(RunBmpfx(job.args).exitCode, 0);
        const auto whole = Clock::now() - start;

        WriteFileBytes(out, {'o', 'l', 'd'});
        const pid_t pid = Start(job.args);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(whole / 3);
        const Clock::time_point signalled = Clock::now();
        ::kill(pid, job.signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const auto took = Clock::now() - signalled;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == job.signal) << job.args[0];
        EXPECT_LT(took, whole / 3) << job.args[0] << " went on after the signal";
        EXPECT_EQ(ReadFileBytes(out), (Bytes{'o', 'l', 'd'})) << job.args[0];
        EXPECT_EQ(FilesIn(dir.path()), 2u) << job.args[0];
    }
}

}  // namespace
}  // namespace bmpfx::testing
