// The test helpers that meet the system: POSIX.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "helpers/test_support.h"

// Declared here because POSIX does not require a header to declare it; it is passed to posix_spawn
// so the child inherits the test's environment.
extern char** environ;

namespace bmpfx::testing {

TempDir::TempDir() {
    // mkdtemp replaces the six X's in place, so the buffer must be writable; the completed name
    // becomes path_.
    std::string pattern = (std::filesystem::temp_directory_path() / "bmpfx-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // stat succeeds for folders as well as for files.
    return ::stat(path.c_str(), &st) == 0;
}

ProgramResult RunProgram(const std::vector<std::string>& argv) {
    TempDir capture;
    const std::string outPath = capture.File("stdout");
    const std::string errPath = capture.File("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdin is /dev/null; stdout and stderr go to files in a private TempDir, which
    // are read after the child ends and removed along with the folder.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    ProgramResult result;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program.
    const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // No exit code: the reason stands where the program's messages would.
        result.err = "cannot start " + argv.at(0) + ": " + std::strerror(error);
        return result;
    }
    int status = 0;
    // Retries waitpid while it fails, as it does when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // For example, a child killed by signal 9 gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const Bytes out = ReadFileBytes(outPath);
    const Bytes err = ReadFileBytes(errPath);
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

}  // namespace bmpfx::testing
