// The program's exit codes.
#pragma once

namespace bmpfx::cli {

inline constexpr int kExitOk = 0;
// An input that cannot be read or an output that cannot be written.
inline constexpr int kExitFileError = 1;
// A command line the program does not understand.
inline constexpr int kExitUsage = 2;
// fun and noise keep the exported functions' exit(-1) on an unreadable input.
inline constexpr int kExitLoadFailure = 255;

}  // namespace bmpfx::cli
