#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>

#include "cli/interrupts.h"
#include "cli/system_error.h"
#include "cli/temporary_file.h"

namespace bmpfx::cli {
namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The size the file's header gives, when it holds one.
std::optional<std::uint64_t> DeclaredSize(int fd) {
    std::array<std::uint8_t, 6> head{};
    if (::pread(fd, head.data(), head.size(), 0) != 6) return std::nullopt;
    return head[2] | head[3] << 8 | head[4] << 16 | static_cast<std::uint32_t>(head[5]) << 24;
}

// Why a file came out short when the code that wrote it cannot say (the
// exports ignore a failed save, and a buffered stream may lose the error):
// asks the file system for the room the whole file takes, which fails with
// its reason ("no space left on device", "disk quota exceeded").
std::string WhyShort(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return SystemErrorText(errno);
    struct stat st {};
    const off_t size = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    // Without a header, room for a little more than there is.
    const off_t wanted =
        std::max<off_t>(static_cast<off_t>(DeclaredSize(fd).value_or(0)), size + (off_t{1} << 16));
    const int error = ::posix_fallocate(fd, 0, wanted);
    ::close(fd);
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL) return SystemErrorText(error);
    return "the file could not be written completely";
}

// The file must be as long as its header says, and with `flush` be on the disk.
std::optional<std::string> CheckAndFlush(const std::string& path, bool flush) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SystemErrorText(errno);
    struct stat st {};
    const bool complete =
        ::fstat(fd, &st) == 0 && DeclaredSize(fd) == static_cast<std::uint64_t>(st.st_size);
    const int flushError = !flush || ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (!complete) return WhyShort(path);
    if (flushError != 0) return SystemErrorText(flushError);
    return std::nullopt;
}

std::optional<std::string> CopyInto(const std::string& from, int out) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return SystemErrorText(errno);
    std::array<std::uint8_t, 1 << 16> buffer;
    std::optional<std::string> failure;
    while (!failure) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failure = SystemErrorText(errno);
        if (got <= 0) break;
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) {
            failure = SystemErrorText(errno);
        }
    }
    ::close(in);
    return failure;
}

std::optional<std::string> CopyInto(const std::string& from, const std::string& to) {
    const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) return SystemErrorText(errno);
    auto failure = CopyInto(from, out);
    if (::close(out) != 0 && !failure) failure = SystemErrorText(errno);
    return failure;
}

// Follows a chain of symbolic links to the path that is finally written: a
// relative target is taken from the link's folder, and a dangling link gives
// the path of the file to create.
std::optional<std::string> FollowLinks(std::string path, std::string& reason) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            reason = length < 0 ? SystemErrorText(errno) : "the link changed while it was read";
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    reason = SystemErrorText(ELOOP);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> OtherFormatOutput(const std::string& out) {
    static constexpr std::pair<std::string_view, std::string_view> kExtensions[] = {
        {".png", "PNG"},  {".jpg", "JPEG"},  {".jpeg", "JPEG"}, {".gif", "GIF"},
        {".tif", "TIFF"}, {".tiff", "TIFF"}, {".webp", "WebP"},
    };
    std::string lower = out;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    for (const auto& [extension, format] : kExtensions) {
        if (lower.ends_with(extension)) {
            return out + " names a " + std::string(format) +
                   " file, but bmpfx writes only BMP files: give it a .bmp name";
        }
    }
    return std::nullopt;
}

std::optional<std::string> OutputProblem(const std::string& out) {
    if (out == "-" && ::isatty(STDOUT_FILENO)) {
        return std::string("standard output is a terminal; redirect it to a file or a pipe");
    }
    return std::nullopt;
}

std::optional<std::string> WriteOutputFile(const std::string& out, bool sync,
                                           const std::function<bool(const char* path)>& produce) {
    if (auto problem = OutputProblem(out)) return problem;
    const bool toStandardOutput = out == "-";
    std::string reason;
    const auto resolved =
        toStandardOutput ? std::optional<std::string>(out) : FollowLinks(out, reason);
    if (!resolved) return reason;
    const std::string& path = *resolved;

    struct stat target {};
    const bool exists = !toStandardOutput && ::stat(path.c_str(), &target) == 0;
    if (!toStandardOutput && !exists && errno != ENOENT) return SystemErrorText(errno);
    if (exists && S_ISDIR(target.st_mode)) return std::string("is a folder");
    // Standard output, devices and pipes are written in place: renaming over
    // /dev/null as root would replace the device.
    const bool inPlace = toStandardOutput || (exists && !S_ISREG(target.st_mode));

    TemporaryFile temporary;
    const std::string name = toStandardOutput ? std::string("bmpfx-stdout") : NameOf(path);
    if (const int error = inPlace ? temporary.CreateInTemporaryFolder(name)
                                  : temporary.Create(FolderOf(path), name)) {
        return SystemErrorText(error);
    }

    if (!produce(temporary.path().c_str())) return WhyShort(temporary.path());
    if (auto failure = CheckAndFlush(temporary.path(), sync && !toStandardOutput)) return failure;

    if (toStandardOutput) return CopyInto(temporary.path(), STDOUT_FILENO);
    if (inPlace) return CopyInto(temporary.path(), path);
    const HoldTerminationSignals hold;
    // A replaced file keeps its permissions.
    if (exists) ::chmod(temporary.path().c_str(), target.st_mode & 07777);
    if (::rename(temporary.path().c_str(), path.c_str()) != 0) return SystemErrorText(errno);
    temporary.Keep();
    return std::nullopt;
}

}  // namespace bmpfx::cli
