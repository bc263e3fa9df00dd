// The bytes of a BMP file as the decoder reads them: from memory, where the
// whole file already is, or from a stream, read once from front to back, a
// window at a time, so that a file loads through a buffer of a band of rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "support/whole_file.h"

namespace bmpfx {

class ByteSource {
  public:
    explicit ByteSource(std::span<const std::uint8_t> bytes)
        : whole_(bytes), inMemory_(true), knownSize_(bytes.size()) {}
    // Reads from where the stream stands, which is offset 0. A stream already
    // at its end holds nothing.
    explicit ByteSource(std::FILE* stream);
    // Reads from a stream that stands after `head`, the file's first bytes,
    // read from it already.
    ByteSource(std::FILE* stream, std::span<const std::uint8_t> head);

    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Whether every byte is in memory: a window may then be the whole file.
    bool InMemory() const { return inMemory_; }

    // The bytes from `offset`, `length` of them, or fewer where the file ends
    // first. A stream cannot go back: `offset` is never below that of the
    // window before. The span lasts until the next call.
    std::span<const std::uint8_t> Window(std::uint64_t offset, std::size_t length);
    // Everything from `offset` to the end of the file.
    std::span<const std::uint8_t> Rest(std::uint64_t offset);

    // Room for windows of `length` bytes; false when memory runs out.
    bool Reserve(std::size_t length);

    // The file's size, or `limit` when it holds at least that many bytes.
    // On a stream, reads forward (and no further than `limit`) to tell.
    std::uint64_t SizeUpTo(std::uint64_t limit);

    // The file's size when it is known before it is read: bytes in memory,
    // or a regular file (whose size the system gives) read from its start.
    std::optional<std::uint64_t> KnownSize() const { return knownSize_; }

    // A read of the stream failed, as reading a folder does on some systems.
    bool ReadFailed() const;
    // A window could not be held: memory ran out.
    bool OutOfMemory() const { return outOfMemory_; }

  private:
    // Reads from the stream until the buffer ends at `end`, or the stream does.
    void FillTo(std::uint64_t end);

    std::span<const std::uint8_t> whole_;
    bool inMemory_ = false;
    std::optional<std::uint64_t> knownSize_;

    std::FILE* stream_ = nullptr;
    FileBytes buffer_;  // the bytes [start_, start_ + buffered_)
    std::uint64_t start_ = 0;
    std::size_t buffered_ = 0;
    bool ended_ = false;  // the stream has given all it holds
    bool outOfMemory_ = false;
};

}  // namespace bmpfx
