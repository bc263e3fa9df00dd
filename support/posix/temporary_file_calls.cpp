/*
 * POSIX versions of the calls behind TemporaryFile: exclusive creation that returns errno, unlink,
 * a free-space check, /tmp as the system folder, and resetting TMPDIR.
 */
#include "temporary_file_calls.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace bmpfx {

int CreateNewFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

void RemoveFile(const std::string& path) {
    ::unlink(path.c_str());
}

bool HasRoom(const std::string& folder) {
    struct statvfs st {};
    // When statvfs fails, room is assumed, so the caller still tries the folder.
    if (::statvfs(folder.c_str(), &st) != 0) return true;
    return st.f_bavail > 0;
}

std::string SystemTemporaryFolder() {
    return "/tmp";
}

void LeaveTmpdir() {
    ::setenv("TMPDIR", "/tmp", 1);
}

}  // namespace bmpfx
