/*
 * Opens files through the shared stream helper and reads and writes them with stdio, reporting
 * each failure as a null handle or false.
 */
#include "bmp/stream_io.h"

#include "support/files.h"

namespace bmpfx {

FileHandle OpenForReading(const char* path) {
    return FileHandle(path != nullptr ? OpenStream(path, "rb") : nullptr);
}

bool ReadExactly(void* buffer, std::size_t itemSize, std::size_t itemCount, std::FILE* stream) {
    // A stream already at end of file fails without trying another read.
    if (std::feof(stream) != 0) return false;
    return std::fread(buffer, itemSize, itemCount, stream) >= itemCount;
}

bool WriteBytes(const void* data, std::size_t size, std::FILE* stream) {
    // The stream's error flag is checked too, so an error from an earlier call also fails this
    // write.
    return std::fwrite(data, 1, size, stream) == size && std::ferror(stream) == 0;
}

}  // namespace bmpfx
