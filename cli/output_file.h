// Writing an output file so that a failed or interrupted run never leaves a
// half-written file behind.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace bmpfx::cli {

// Why `out` cannot be an output before any work is done: "-" when standard
// output is a terminal.
std::optional<std::string> OutputProblem(const std::string& out);

// "OUT names a PNG file, but bmpfx writes only BMP files" when `out` ends in
// .png, .jpg, .jpeg, .gif, .tif, .tiff or .webp, in any letter case: a BMP
// under such a name would fool whoever opens it.
std::optional<std::string> OtherFormatOutput(const std::string& out);

// Has `produce` write the file at a temporary path, checks that the file is
// complete and renames it over `out`: `out` then holds either its old content
// or the new file, never part of one. With `sync` the file is flushed to the
// disk before the rename, so that not even a power failure right after can
// leave `out` short; that costs tens of milliseconds for a large file, and
// is what tools that write images commonly leave to the system. A symbolic link
// is followed to its final target, which is the file replaced (or created,
// for a dangling link); the temporary file goes beside it and the link
// stays. When the target is not a regular file (a device such as /dev/null,
// a pipe), and for "-" (standard output), the finished file is copied into it
// instead. A termination signal removes the temporary file; one that comes
// during the rename takes effect right after it.
//
// Gives the reason when `out` cannot be written; the temporary file is removed
// on every path.
std::optional<std::string> WriteOutputFile(const std::string& out, bool sync,
                                           const std::function<bool(const char* path)>& produce);

}  // namespace bmpfx::cli
