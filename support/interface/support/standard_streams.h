// The program's standard input, output and error, as descriptors and streams.
#pragma once

#include <cstdio>

namespace bmpfx {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Whether the descriptor is open on a terminal.
bool IsTerminal(int fd);

// Drops what `stream` holds and has not written yet.
void DiscardUnwritten(std::FILE* stream);

// While it lives, what is printed on standard output goes to standard error.
class StandardOutputToError {
  public:
    StandardOutputToError();
    ~StandardOutputToError();
    StandardOutputToError(const StandardOutputToError&) = delete;
    StandardOutputToError& operator=(const StandardOutputToError&) = delete;

  private:
    int saved_;
};

}  // namespace bmpfx
