#include <bmpfx/bmp/header_fields.h>

#include <cstdint>
#include <cstdio>
#include <optional>

#include "bmp/stream_io.h"
#include "byte_source.h"
#include "decoder.h"
#include "header_layout.h"
#include "read_policy.h"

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
    // The decoder's first window, decoded as the decoder decodes it.
    ByteSource source(stream.get());
    Headers headers;
    DecodeHeaders(source.Window(0, kHeadersSize), headers.file, headers.info);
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

ReadResult CheckStrictRead(const char* path, std::int64_t maxPixels) {
    const FileHandle stream = OpenForReading(path);
    if (!stream) return ReadResult::kCannotOpen;
    // The reader's own header stage, which looks at the first 54 bytes alone.
    ByteSource source(stream.get());
    return ReadBmpHeaders(source, kStrictPolicy, maxPixels).result;
}

}  // namespace bmpfx
