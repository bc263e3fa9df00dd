// Child programs: started with standard input and output on the null device
// and standard error into a pipe that the parent reads, then waited for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/termination_signals.h"

namespace bmpfx {

struct Child {
    ChildId id = -1;
    int messages = -1;  // read end of the child's standard error
};

// Starts the program args[0] with `args` and `environment` (NAME=VALUE);
// gives the system's reason when it cannot ("no such file or directory").
std::optional<std::string> StartChild(const std::vector<std::string>& args,
                                      const std::vector<std::string>& environment, Child& child);

// Reads the descriptor to its end and closes it.
std::string ReadToEndAndClose(int fd);

struct ChildEnd {
    ChildId id = -1;
    bool signalled = false;  // ended by a signal (on Windows, by a status such as Ctrl-C's)
    int code = 0;            // the exit code, or the signal's number (the status)
};

// How a signalled child ended: "ended by signal 2"; on Windows "ended with
// status 0xC000013A".
std::string DescribeSignalledEnd(const ChildEnd& end);

// Waits until some child ends; false when there is none to wait for.
bool WaitForAnyChild(ChildEnd& end);

// This process's environment, as NAME=VALUE strings.
std::vector<std::string> CurrentEnvironment();

}  // namespace bmpfx
