// SIGINT, SIGTERM and SIGHUP end the program at once, whatever it is doing,
// and leave no temporary file behind: the handler removes the output file
// being written, stops the batch's workers, and then lets the signal end the
// process with its default action, so a shell sees 128 + signal.
#pragma once

namespace bmpfx {

// A child process, as the system numbers it.
using ChildId = long;

// Installs the handler, and has a reader that closes its end of a pipe give
// a write error (EPIPE) rather than kill the program; so does a write past
// the file size limit (EFBIG rather than SIGXFSZ, on POSIX).
void HandleTerminationSignals();

// Temporary files the handler removes, as does exit(): up to four at a time.
// A path must stay valid until it is forgotten; false when there is no room.
bool RegisterTemporaryFile(const char* path);
void ForgetTemporaryFile(const char* path);

// Child processes that the handler passes the signal on to.
bool RegisterChild(ChildId child);
void ForgetChild(ChildId child);

// Ends the process as an unhandled SIGPIPE does, silently, the way a filter
// whose reader has gone ends; returns only where that signal is blocked.
void EndAsBrokenPipe();

// While one of these lives, a termination signal waits; it takes effect as
// the object goes. Hold it only around the few calls that put a finished file
// in place.
class HoldTerminationSignals {
  public:
    HoldTerminationSignals();
    ~HoldTerminationSignals();
    HoldTerminationSignals(const HoldTerminationSignals&) = delete;
    HoldTerminationSignals& operator=(const HoldTerminationSignals&) = delete;
};

}  // namespace bmpfx
