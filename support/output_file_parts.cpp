/*
 * Shared pieces of the system-specific output writers: a descriptor owner that closes on
 * destruction, the size a file's header declares, a copy of a named file into an open descriptor,
 * and the message for a terminal destination.
 */
#include "output_file_parts.h"

#include <array>
#include <cerrno>

#include "support/files.h"
#include "support/system_error.h"

namespace bmpfx {

Descriptor::~Descriptor() {
    if (fd_ >= 0) CloseDescriptor(fd_);
}

// fd_ is cleared before closing, so the destructor never closes the descriptor a second time, even
// when this close fails.
int Descriptor::Close() {
    const int fd = fd_;
    fd_ = -1;
    return CloseDescriptor(fd);
}

std::optional<std::uint64_t> DeclaredSize(int fd) {
    std::array<std::uint8_t, 6> head{};
    if (ReadAt(fd, head.data(), head.size(), 0) != 6) return std::nullopt;
    // Bytes 2 to 5 read as a little-endian 32-bit number. The top byte is widened first so the
    // shift by 24 cannot overflow int. Example: 36 00 0C 00 gives 0x000C0036, that is 786486.
    return head[2] | head[3] << 8 | head[4] << 16 | static_cast<std::uint32_t>(head[5]) << 24;
}

std::optional<std::string> CopyInto(const std::string& from, int out) {
    const Descriptor in(OpenReadOnly(from.c_str()));
    if (in.get() < 0) return SystemErrorText(errno);
    std::array<std::uint8_t, 1 << 16> buffer;
    while (true) {
        const std::int64_t got = ReadSome(in.get(), buffer.data(), buffer.size());
        if (got < 0) return SystemErrorText(errno);
        // A read of nothing is the end of the source: the copy is complete.
        if (got == 0) return std::nullopt;
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) {
            return SystemErrorText(errno);
        }
    }
}

std::string TerminalReason(const std::string& out) {
    if (out == "-") return "standard output is a terminal; redirect it to a file or a pipe";
    return "is a terminal; an image goes to a file or a pipe";
}

}  // namespace bmpfx
