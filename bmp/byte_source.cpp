/*
 * Serves windows of a file's bytes from a stream that is read forward only, through one growable
 * buffer whose first byte sits at file offset start_. Window moves that start up to the requested
 * offset, keeping bytes already buffered or reading past the gap, then reads until the window is
 * full or the stream ends; Rest and SizeUpTo are built on it. Offsets behind start_ are no longer
 * served, so requests must not go backwards. With inMemory_ set, every request is answered from
 * whole_ instead.
 */
#include "byte_source.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

#include "support/files.h"

namespace bmpfx {

ByteSource::ByteSource(std::FILE* stream) : stream_(stream) {
    // Some streams (a terminal) give more after reporting their end.
    ended_ = stream == nullptr || std::feof(stream) != 0;
    FileKind kind;
    if (stream != nullptr && DescribeFile(DescriptorOf(stream), kind) && kind.regular) {
        knownSize_ = kind.size;
    }
}

// The head counts as bytes already buffered, ahead of whatever the stream gives next.
ByteSource::ByteSource(std::FILE* stream, std::span<const std::uint8_t> head) : ByteSource(stream) {
    if (head.empty()) return;
    if (!Reserve(head.size())) {
        outOfMemory_ = true;
        return;
    }
    std::copy(head.begin(), head.end(), buffer_.begin());
    buffered_ = head.size();
}

bool ByteSource::Reserve(std::size_t length) {
    // The buffer only grows, and only the buffered_ bytes are carried over into the larger one.
    if (inMemory_ || buffer_.size() >= length) return true;
    try {
        FileBytes larger(length);
        std::copy_n(buffer_.begin(), buffered_, larger.begin());
        buffer_.swap(larger);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

void ByteSource::FillTo(std::uint64_t end) {
    while (!ended_ && start_ + buffered_ < end) {
        const auto wanted = static_cast<std::size_t>(end - start_);
        if (buffer_.size() < wanted && !Reserve(wanted)) {
            outOfMemory_ = true;
            return;
        }
        const std::size_t got =
            std::fread(buffer_.data() + buffered_, 1, wanted - buffered_, stream_);
        buffered_ += got;
        // A short read ends the source for good, so later calls never retry the stream.
        if (got == 0 || std::feof(stream_) != 0 || std::ferror(stream_) != 0) ended_ = true;
    }
}

std::span<const std::uint8_t> ByteSource::Window(std::uint64_t offset, std::size_t length) {
    if (inMemory_) {
        if (offset >= whole_.size()) return {};
        const auto at = static_cast<std::size_t>(offset);
        return whole_.subspan(at, std::min(length, whole_.size() - at));
    }
    if (offset < start_) return {};  // behind the stream: never asked for
    const std::uint64_t bufferEnd = start_ + buffered_;
    if (offset <= bufferEnd) {
        // Keep what is buffered from `offset` on.
        const auto kept = static_cast<std::size_t>(bufferEnd - offset);
        // Moves the kept bytes to the front: with start_ 100, buffered_ 50 and offset 120, the 30
        // bytes at buffer positions 20 to 49 move to 0.
        if (offset > start_) {
            std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(offset - start_), kept,
                        buffer_.begin());
        }
        buffered_ = kept;
    } else {
        // Skip the bytes between, through a small scratch buffer: a gap field
        // of a hostile header can ask for 4 GiB.
        std::array<std::uint8_t, 4096> scratch;
        std::uint64_t skip = offset - bufferEnd;
        while (skip > 0 && !ended_) {
            const std::size_t chunk = std::min<std::uint64_t>(skip, scratch.size());
            const std::size_t got = std::fread(scratch.data(), 1, chunk, stream_);
            skip -= got;
            if (got < chunk) ended_ = true;
        }
        buffered_ = 0;
        if (skip > 0) {
            // The file ends before `offset`.
            start_ = offset - skip;
            return {};
        }
    }
    start_ = offset;
    FillTo(offset + length);
    return std::span<const std::uint8_t>(buffer_.data(), std::min(length, buffered_));
}

std::span<const std::uint8_t> ByteSource::Rest(std::uint64_t offset) {
    if (inMemory_) return Window(offset, whole_.size());
    // Grows the window until the stream ends.
    std::size_t length = std::max<std::size_t>(buffer_.size(), 1 << 16);
    std::span<const std::uint8_t> got = Window(offset, length);
    while (!ended_ && !outOfMemory_) {
        length *= 2;
        got = Window(offset, length);
    }
    return got;
}

std::uint64_t ByteSource::SizeUpTo(std::uint64_t limit) {
    if (inMemory_) return std::min<std::uint64_t>(whole_.size(), limit);
    if (start_ + buffered_ < limit && !ended_) {
        // Only a byte is kept: the bytes before `limit` have been decoded.
        Window(limit - 1, 1);
    }
    return std::min(start_ + buffered_, limit);
}

bool ByteSource::ReadFailed() const {
    return stream_ != nullptr && std::ferror(stream_) != 0;
}

}  // namespace bmpfx
