#include "bmp/stream_io.h"

#include <algorithm>
#include <array>

#include "support/files.h"

namespace bmpfx {

FileHandle OpenForReading(const char* path) {
    return FileHandle(path != nullptr ? OpenStream(path, "rb") : nullptr);
}

bool ReadExactly(void* buffer, std::size_t itemSize, std::size_t itemCount, std::FILE* stream) {
    if (std::feof(stream) != 0) return false;
    return std::fread(buffer, itemSize, itemCount, stream) >= itemCount;
}

bool SkipBytes(std::uint32_t count, std::FILE* stream) {
    if (std::feof(stream) != 0) return false;
    std::array<unsigned char, 4096> scratch;
    while (count > 0) {
        const std::size_t chunk = std::min<std::size_t>(count, scratch.size());
        const std::size_t got = std::fread(scratch.data(), 1, chunk, stream);
        count -= static_cast<std::uint32_t>(got);
        if (got < chunk) return false;
    }
    return true;
}

bool WriteBytes(const void* data, std::size_t size, std::FILE* stream) {
    return std::fwrite(data, 1, size, stream) == size && std::ferror(stream) == 0;
}

}  // namespace bmpfx
