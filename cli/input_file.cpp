#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "cli/system_error.h"

namespace bmpfx::cli {
namespace {

// A stream is held in memory; beyond this it is refused rather than let it
// take all of it.
constexpr std::uint64_t kMaxStreamBytes = std::uint64_t{4} << 30;

std::optional<std::vector<char>> ReadAll(int fd, std::string& reason) {
    std::vector<char> bytes;
    std::size_t used = 0;
    while (true) {
        if (bytes.size() - used < (1 << 16))
            bytes.resize(bytes.size() + (bytes.size() / 2) + (1 << 16));
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reason = SystemErrorText(errno);
            return std::nullopt;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
        if (used > kMaxStreamBytes) {
            reason = "the stream is larger than 4 GiB, the most the program holds in memory";
            return std::nullopt;
        }
    }
    bytes.resize(used);
    bytes.shrink_to_fit();
    return bytes;
}

}  // namespace

std::optional<InputFile> InputFile::Open(const std::string& path, std::string& reason) {
    const bool standardInput = path == "-";
    const int fd = standardInput ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = SystemErrorText(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = SystemErrorText(errno);
        ::close(fd);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        reason = "is a folder";
        return std::nullopt;
    }
    InputFile input;
    if (S_ISREG(st.st_mode)) {
        input.stream_.reset(::fdopen(fd, "rb"));
        if (!input.stream_) ::close(fd);
    } else {
        // A pipe or a device can be read only once: keep what it gives.
        auto bytes = ReadAll(fd, reason);
        ::close(fd);
        if (!bytes) return std::nullopt;
        input.bytes_ = std::make_unique<std::vector<char>>(std::move(*bytes));
        // An empty stream still needs a buffer to point at.
        if (input.bytes_->empty()) input.bytes_->reserve(1);
        input.stream_.reset(::fmemopen(input.bytes_->data(), input.bytes_->size(), "rb"));
    }
    if (!input.stream_) {
        reason = SystemErrorText(errno);
        return std::nullopt;
    }
    return input;
}

std::optional<std::string> ReadInputFile(const std::string& path, Bitmap& bitmap) {
    std::string reason;
    const auto input = InputFile::Open(path, reason);
    if (!input) return reason;
    const ReadResult result = bitmap.Read(input->stream());
    if (result != ReadResult::kOk) return std::string(Describe(result));
    return std::nullopt;
}

}  // namespace bmpfx::cli
