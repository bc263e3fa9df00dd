// Writing an output file so that a failed or interrupted run never leaves a
// half-written file behind.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace bmpfx::cli {

// Has `produce` write the file at a temporary path, checks that the file is
// complete, flushes it to disk and renames it over `out`: `out` then holds
// either its old content or the new file, never part of one. When `out`
// exists and is not a regular file (a device such as /dev/stdout, a pipe),
// the finished file is copied into it instead, and nothing is ever renamed
// over it. SIGINT, SIGTERM and SIGHUP wait until the file is in place and the
// temporary file is gone.
//
// Gives the reason when `out` cannot be written; the temporary file is removed
// on every path.
std::optional<std::string> WriteOutputFile(const std::string& out,
                                           const std::function<bool(const char* path)>& produce);

}  // namespace bmpfx::cli
