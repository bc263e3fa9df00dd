#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "cli/system_error.h"

namespace bmpfx::cli {
namespace {

// Holds back the signals that would end the program while a file is being
// put in place; they are delivered when the object goes.
class DeferTerminationSignals {
  public:
    DeferTerminationSignals() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~DeferTerminationSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    DeferTerminationSignals(const DeferTerminationSignals&) = delete;
    DeferTerminationSignals& operator=(const DeferTerminationSignals&) = delete;

  private:
    sigset_t previous_;
};

// Removes the file when the object goes, unless it has been put in place.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }
    void Keep() { path_.clear(); }

  private:
    std::string path_;
};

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

std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// A name nobody can guess, from the system's entropy (never from rand(), whose
// sequence belongs to the noise effects).
std::string UnguessableSuffix() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string suffix;
    for (int i = 0; i < 3; ++i) {
        std::uint32_t bits = device();
        for (int j = 0; j < 8; ++j, bits >>= 4)
            suffix.push_back(kHex[bits & 0xF]);
    }
    return suffix;
}

// Finds a free temporary name in the folder and proves that a file can be
// created there. The name is left free for `produce` to create.
std::optional<std::string> ReserveName(const std::string& folder, const std::string& name,
                                       std::string& reason) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string candidate = folder + "/." + name + "." + UnguessableSuffix() + ".tmp";
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(candidate.c_str());
            return candidate;
        }
        if (errno != EEXIST) {
            reason = SystemErrorText(errno);
            return std::nullopt;
        }
    }
    reason = "no free temporary file name";
    return std::nullopt;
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

// The file must be as long as its header says and be on the disk.
std::optional<std::string> CheckAndFlush(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SystemErrorText(errno);
    struct stat st {};
    std::array<std::uint8_t, 6> head{};
    const bool complete =
        ::fstat(fd, &st) == 0 && ::pread(fd, head.data(), head.size(), 0) == 6 &&
        static_cast<std::uint32_t>(st.st_size) ==
            (head[2] | head[3] << 8 | head[4] << 16 | static_cast<std::uint32_t>(head[5]) << 24);
    const int flushError = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (!complete) return std::string("the file could not be written completely");
    if (flushError != 0) return SystemErrorText(flushError);
    return std::nullopt;
}

std::optional<std::string> CopyInto(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return SystemErrorText(errno);
    const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return SystemErrorText(error);
    }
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
    if (::close(out) != 0 && !failure) failure = SystemErrorText(errno);
    return failure;
}

}  // namespace

std::optional<std::string> WriteOutputFile(const std::string& out,
                                           const std::function<bool(const char* path)>& produce) {
    struct stat target {};
    const bool exists = ::stat(out.c_str(), &target) == 0;
    if (!exists && errno != ENOENT) return SystemErrorText(errno);
    if (exists && S_ISDIR(target.st_mode)) return std::string("is a folder");
    // Devices and pipes are written in place: renaming over /dev/null as root
    // would replace the device.
    const bool inPlace = exists && !S_ISREG(target.st_mode);

    const DeferTerminationSignals deferSignals;
    std::string reason;
    const auto name = ReserveName(inPlace ? TemporaryFolder() : FolderOf(out), NameOf(out), reason);
    if (!name) return reason;
    TemporaryFile temporary(*name);

    errno = 0;
    if (!produce(temporary.path().c_str())) {
        return errno != 0 ? SystemErrorText(errno) : std::string("the file could not be written");
    }
    if (auto failure = CheckAndFlush(temporary.path())) return failure;

    if (inPlace) return CopyInto(temporary.path(), out);
    // A replaced file keeps its permissions.
    if (exists) ::chmod(temporary.path().c_str(), target.st_mode & 07777);
    if (::rename(temporary.path().c_str(), out.c_str()) != 0) return SystemErrorText(errno);
    temporary.Keep();
    return std::nullopt;
}

}  // namespace bmpfx::cli
