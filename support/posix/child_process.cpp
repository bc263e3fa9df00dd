/*
 * Starts child processes with posix_spawn, their standard input and output on /dev/null and their
 * standard error on a pipe, then reaps them in any order. StartChild fills a Child with the
 * process id and the pipe's read end. ReadToEndAndClose drains that end, WaitForAnyChild reports
 * how one child ended, and DescribeSignalledEnd words an end caused by a signal.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/system_error.h"

extern char** environ;

namespace bmpfx {
namespace {

// The pointers point into the strings of `words`, so those strings must outlive the result and
// stay unchanged. The closing null pointer ends the list, as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::optional<std::string> StartChild(const std::vector<std::string>& args,
                                      const std::vector<std::string>& environment, Child& child) {
    int pipeEnds[2];
    // Both ends are close-on-exec so that no spawned process inherits them. The child still gets
    // the write end as its standard error, because dup2 clears close-on-exec on the copy.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return SystemErrorText(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    // Copies, because Pointers needs non-const char pointers into the strings.
    std::vector<std::string> argWords = args;
    std::vector<std::string> environmentWords = environment;
    const std::vector<char*> argv = Pointers(argWords);
    const std::vector<char*> envp = Pointers(environmentWords);
    pid_t pid = -1;
    // argv[0] is taken as the program's path: posix_spawn does no PATH search. It returns its
    // error number rather than setting errno.
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (error != 0) {
        ::close(pipeEnds[0]);
        return SystemErrorText(error);
    }
    child = Child{pid, pipeEnds[0]};
    return std::nullopt;
}

std::string ReadToEndAndClose(int fd) {
    std::string text;
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // Only EINTR retries. Any other read error ends the loop like end of file, keeping the
        // text read so far.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

bool WaitForAnyChild(ChildEnd& end) {
    int status = 0;
    pid_t pid = -1;
    do {
        // Waits for any child of the process, including ones not started here. It fails (ECHILD)
        // when none is left.
        pid = ::waitpid(-1, &status, 0);
    } while (pid < 0 && errno == EINTR);
    if (pid < 0) return false;
    end.id = pid;
    end.signalled = WIFSIGNALED(status);
    // code is the signal number when a signal ended the child, otherwise its exit status.
    end.code = end.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    return true;
}

std::string DescribeSignalledEnd(const ChildEnd& end) {
    return "ended by signal " + std::to_string(end.code);
}

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable);
    return variables;
}

}  // namespace bmpfx
