// An interrupted run leaves the old output or the new one, never a part of
// one, and no temporary file.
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

#include "support/test_support.h"

extern char** environ;

namespace bmpfx::testing {
namespace {

pid_t Start(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(BMPFX_CLI_PATH)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(Interrupt, LeavesTheOldOrTheNewFileAndNoTemporary) {
    TempDir dir;
    const std::string in = dir.File("big.bmp");
    Canvas big = MakeCanvas(1200, 800, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                    static_cast<std::uint8_t>(x ^ y), 255};
    });
    ASSERT_TRUE(big.Save(in.c_str()));

    struct Job {
        std::vector<std::string> args;
        const char* name;
    };
    const std::string out = dir.File("out.bmp");
    const std::vector<Job> jobs{{{"convert", "--depth", "8", in, out}, "convert"},
                                {{"noise", in, out}, "noise"},
                                {{"apply", in, out, "blur=3"}, "apply"}};
    const Bytes old{'o', 'l', 'd'};
    for (const Job& job : jobs) {
        WriteFileBytes(out, {});
        ASSERT_EQ(RunBmpfx(job.args).exitCode, 0) << job.name;
        const Bytes fresh = ReadFileBytes(out);
        int sawOld = 0;
        int sawNew = 0;
        for (int delayMs : {0, 10, 40, 120}) {
            for (int signal : {SIGINT, SIGTERM}) {
                WriteFileBytes(out, old);
                const pid_t pid = Start(job.args);
                ASSERT_GT(pid, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                ::kill(pid, signal);
                int status = 0;
                ::waitpid(pid, &status, 0);
                const Bytes now = ReadFileBytes(out);
                EXPECT_TRUE(now == old || now == fresh)
                    << job.name << " after " << delayMs << " ms: " << now.size() << " bytes";
                (now == old ? sawOld : sawNew) += 1;
                std::size_t files = 0;
                for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
                    (void)entry;
                    ++files;
                }
                EXPECT_EQ(files, 2u) << job.name << ": a temporary file was left behind";
            }
        }
        EXPECT_GT(sawOld + sawNew, 0);
    }
}

}  // namespace
}  // namespace bmpfx::testing
