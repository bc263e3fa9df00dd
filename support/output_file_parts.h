// What writing an output file does alike on every system
// (support/posix/output_file.cpp, support/windows/output_file.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bmpfx {

// Closes a descriptor it owns when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes it now, giving the system's error number (0 when all is well).
    int Close();

  private:
    int fd_;
};

// The size the file's header gives, when it holds one.
std::optional<std::uint64_t> DeclaredSize(int fd);

// Copies the file at `from` into `out` from where `out` stands; the reason
// when it cannot.
std::optional<std::string> CopyInto(const std::string& from, int out);

// Why an image cannot go to `out`, a terminal: "-" is standard output.
std::string TerminalReason(const std::string& out);

}  // namespace bmpfx
