/*
 * Creates a hidden, empty, uniquely named file for TemporaryFile and lists its path with the
 * termination registry, so that a signal or exit can remove it. Create tries fresh random suffixes
 * when a name is taken. CreateInTemporaryFolder prefers TMPDIR and falls back to /tmp, warning
 * once and resetting TMPDIR. The destructor unlinks the file unless Keep has already dropped it
 * from the registry and cleared the path.
 */
#include "support/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/system_error.h"
#include "support/termination_signals.h"
#include "unguessable_name.h"

namespace bmpfx {

TemporaryFile::~TemporaryFile() {
    if (!path_.empty()) {
        ::unlink(path_.c_str());
        ForgetTemporaryFile(path_.c_str());
    }
}

int TemporaryFile::Create(const std::string& folder, const std::string& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        path_ = folder + "/." + name + "." + UnguessableSuffix() + ".tmp";
        // The path is registered before open, so there is no moment when the file exists but is
        // unlisted.
        RegisterTemporaryFile(path_.c_str());
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return 0;
        }
        const int error = errno;
        ForgetTemporaryFile(path_.c_str());
        path_.clear();
        // Only a taken name (EEXIST) earns another suffix; any other error ends at once. After 16
        // clashes, EEXIST is returned.
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

int TemporaryFile::CreateInTemporaryFolder(const std::string& name) {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') return Create("/tmp", name);
    const int error = Create(folder, name);
    if (error == 0) return 0;
    std::fprintf(stderr,
                 "bmpfx: warning: TMPDIR=%s cannot take a temporary file (%s); using /tmp\n",
                 folder, SystemErrorText(error).c_str());
    // Once is enough: later files of this run go to /tmp at once.
    ::setenv("TMPDIR", "/tmp", 1);
    return Create("/tmp", name);
}

void TemporaryFile::Keep() {
    ForgetTemporaryFile(path_.c_str());
    path_.clear();
}

}  // namespace bmpfx
