// Reading an input bitmap with a reason a person can act on. Each input is
// opened once: "-" and pipes are read into memory, so a stream works as well
// as a file.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"

namespace bmpfx::cli {

// An input opened once, as a stream the readers can seek in.
class InputFile {
  public:
    // Opens `path` ("-" for standard input); on failure gives nothing and
    // sets the reason ("no such file or directory", "is a folder", ...).
    static std::optional<InputFile> Open(const std::string& path, std::string& reason);

    std::FILE* stream() const { return stream_.get(); }

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    // Holds a stream's bytes for fmemopen; declared first so that it outlives
    // the stream that reads it.
    std::unique_ptr<std::vector<char>> bytes_;
    std::unique_ptr<std::FILE, Closer> stream_;
};

// Loads the file into `bitmap`; on failure gives the reason ("no such file or
// directory", "is a folder", "not a BMP file", ...).
std::optional<std::string> ReadInputFile(const std::string& path, Bitmap& bitmap);

}  // namespace bmpfx::cli
