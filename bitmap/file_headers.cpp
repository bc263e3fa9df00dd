#include "bitmap/file_headers.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <type_traits>

namespace bmpfx {
namespace {

struct FileCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const char* path) {
    return File(path != nullptr ? std::fopen(path, "rb") : nullptr);
}

// One little-endian field, read as one item of its width. A field the end of
// the file cuts short keeps its value, rather than taking whatever part of it
// happened to arrive.
template <typename Field>
void ReadField(std::FILE* stream, Field& field) {
    std::array<unsigned char, sizeof(Field)> bytes{};
    if (!ReadExactly(bytes.data(), sizeof(Field), 1, stream)) return;
    std::make_unsigned_t<Field> value = 0;
    for (std::size_t k = bytes.size(); k-- > 0;) {
        value = static_cast<std::make_unsigned_t<Field>>((value << 8) | bytes[k]);
    }
    field = static_cast<Field>(value);
}

}  // namespace

BitmapFileHeader ReadBitmapFileHeader(const char* path) {
    BitmapFileHeader header;
    const File file = Open(path);
    if (!file) {
        header.bfType = 0;
        return header;
    }
    ReadField(file.get(), header.bfType);
    ReadField(file.get(), header.bfSize);
    ReadField(file.get(), header.bfReserved1);
    ReadField(file.get(), header.bfReserved2);
    ReadField(file.get(), header.bfOffBits);
    return header;
}

BitmapInfoHeader ReadBitmapInfoHeader(const char* path) {
    BitmapInfoHeader header;
    const File file = Open(path);
    if (!file) return header;
    // The file header is passed over unread, byte by byte.
    for (int k = 0; k < kFileHeaderSize; ++k) {
        unsigned char skipped = 0;
        ReadExactly(&skipped, 1, 1, file.get());
    }
    ReadField(file.get(), header.biSize);
    ReadField(file.get(), header.biWidth);
    ReadField(file.get(), header.biHeight);
    ReadField(file.get(), header.biPlanes);
    ReadField(file.get(), header.biBitCount);
    ReadField(file.get(), header.biCompression);
    ReadField(file.get(), header.biSizeImage);
    ReadField(file.get(), header.biXPelsPerMeter);
    ReadField(file.get(), header.biYPelsPerMeter);
    ReadField(file.get(), header.biClrUsed);
    ReadField(file.get(), header.biClrImportant);
    return header;
}

int FileBitDepth(const char* path) {
    return ReadBitmapInfoHeader(path).biBitCount;
}

}  // namespace bmpfx
