#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/system_error.h"

namespace bmpfx::cli {

std::optional<std::string> ReadInputFile(const std::string& path, Bitmap& bitmap) {
    // The reader only says that a file cannot be opened; ask the system why.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SystemErrorText(errno);
    struct stat st {};
    const bool isFolder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    if (isFolder) return std::string("is a folder");

    const ReadResult result = bitmap.Read(path.c_str());
    if (result != ReadResult::kOk) return std::string(Describe(result));
    return std::nullopt;
}

}  // namespace bmpfx::cli
