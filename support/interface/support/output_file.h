// Writing an output file so that a failed or interrupted run never leaves a
// half-written file behind.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace bmpfx {

// Why `out` cannot be an output before any work is done: a terminal, as "-"
// or by name (/dev/tty, /dev/pts/N, /dev/stdout on a terminal), a folder, or
// a chain of links that cannot be followed.
std::optional<std::string> OutputProblem(const std::string& out);

// Has `produce` write the file at a temporary path, checks that the file is
// complete and puts it in `out`'s place, so that `out` holds either its old
// content or the new file:
// - "-" and names of this process's open descriptors (/dev/stdout,
//   /dev/fd/N, /proc/self/fd/N, a shell's process substitution) are written
//   through the descriptor, and other devices and pipes in place, from a
//   temporary file in TMPDIR (or /tmp);
// - a regular file is prepared beside it and renamed into place when the
//   rename keeps its identity: a new file, or one with a single link, in a
//   writable folder, whose owner, group, extended attributes and access ACL
//   the new file can be given; it then takes them and the permissions.
//   Any other existing file is copied over in place, termination signals
//   held during the copy, so it keeps its inode, hard links, owner and
//   attributes. The room the copy takes is reserved first where the file
//   system can (fallocate), so a full disk leaves the file as it was; only
//   a crash or SIGKILL during that copy (or a copy-on-write file system
//   filling up) can leave it short.
// A symbolic link is followed to its final target, which is the file
// replaced (or created, for a dangling link); the link stays. With `sync`
// the file is flushed to the disk before it takes `out`'s place. A
// termination signal removes the temporary file; one that comes while the
// file is put in place takes effect right after.
//
// Gives the reason when `out` cannot be written ("no such file or directory"
// for an empty name); the temporary file is removed on every path.
std::optional<std::string> WriteOutputFile(const std::string& out, bool sync,
                                           const std::function<bool(const char* path)>& produce);

}  // namespace bmpfx
