#include <bmpfx/bmp/header_fields.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "header_layout.h"
#include "little_endian.h"
#include "bmp/stream_io.h"
#include "bmp/strict_checks.h"

namespace bmpfx {
namespace {

struct Headers {
    BitmapFileHeader file;
    BitmapInfoHeader info;
};

// The records with every field the file holds in full; nothing when the file
// cannot be opened. A file that cannot be read (a folder) holds no field.
std::optional<Headers> ReadRawHeaders(const char* path) {
    const FileHandle stream = OpenForReading(path);
    if (!stream) return std::nullopt;
    std::array<std::uint8_t, kHeadersSize> bytes{};
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), stream.get());
    Headers headers;
    DecodeHeaders(std::span(bytes).first(got), headers.file, headers.info);
    return headers;
}

}  // namespace

BitmapFileHeader ReadBitmapFileHeader(const char* path) {
    if (const std::optional<Headers> headers = ReadRawHeaders(path)) return headers->file;
    BitmapFileHeader unopened;
    unopened.bfType = 0;
    return unopened;
}

BitmapInfoHeader ReadBitmapInfoHeader(const char* path) {
    return ReadRawHeaders(path).value_or(Headers{}).info;
}

int FileBitDepth(const char* path) {
    return ReadBitmapInfoHeader(path).biBitCount;
}

ReadResult CheckStrictRead(const char* path) {
    const FileHandle stream = OpenForReading(path);
    if (!stream) return ReadResult::kCannotOpen;
    // The reader's own order: signature, then a short header, then the checks.
    std::array<std::uint8_t, kHeadersSize> bytes{};
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), stream.get());
    if (got >= 2 && LoadLittle16(bytes.data()) != kBmpSignature) return ReadResult::kNotBmp;
    if (got < bytes.size()) {
        return std::ferror(stream.get()) != 0 ? ReadResult::kCannotOpen
                                              : ReadResult::kTruncatedHeader;
    }
    BitmapFileHeader file;
    BitmapInfoHeader info;
    DecodeHeaders(bytes, file, info);
    return CheckStrictHeaders(file, info);
}

}  // namespace bmpfx
