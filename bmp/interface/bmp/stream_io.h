// The stream primitives of the BMP codec: exact reads and writes, and
// a file handle that closes itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace bmpfx {

// Pixel rows pass to and from a stream in bands of about this many bytes: one
// call per row costs more than converting the row, and larger bands cost more
// in fresh pages than they save in calls.
inline constexpr std::size_t kBandBytes = std::size_t{1} << 18;

// The rows of `rowBytes` bytes in a band of an image `height` rows tall: at
// least one, at most all.
inline int BandRows(std::size_t rowBytes, int height) {
    return static_cast<int>(
        std::clamp<std::size_t>(kBandBytes / rowBytes, 1, static_cast<std::size_t>(height)));
}

struct FileCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The file opened for reading in binary mode; empty for a null path or a file
// that cannot be opened.
FileHandle OpenForReading(const char* path);

// Reads itemCount items of itemSize bytes. False when the stream was already at
// its end, or when fewer items arrived; a short read still transfers what it can.
bool ReadExactly(void* buffer, std::size_t itemSize, std::size_t itemCount, std::FILE* stream);

// Writes size bytes; false when any of them did not reach the stream. The
// error indicator is consulted as well as the count, because an unbuffered
// stream can report a failed write as complete.
bool WriteBytes(const void* data, std::size_t size, std::FILE* stream);

}  // namespace bmpfx
