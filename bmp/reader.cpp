// The exports' reader: the decoder under the strict policy, from a stream, a
// band of rows at a time.
#include <cstdio>
#include <optional>

#include <bmpfx/bitmap/bitmap.h>

#include "bmp/peek_size.h"
#include "bmp/stream_io.h"
#include "byte_source.h"
#include "decoder.h"
#include "read_policy.h"

namespace bmpfx {

std::optional<ImageSize> PeekStrictSize(std::FILE* stream) {
    if (stream == nullptr || std::fseek(stream, 0, SEEK_SET) != 0) return std::nullopt;
    BmpReadReport headers;
    {
        ByteSource source(stream);
        headers = ReadBmpHeaders(source, kStrictPolicy);
    }
    if (std::fseek(stream, 0, SEEK_SET) != 0 || headers.result != ReadResult::kOk) {
        return std::nullopt;
    }
    return ImageSize{headers.width, headers.height};
}

bool Bitmap::ReadFromFile(const char* path) {
    return Read(path) == ReadResult::kOk;
}

ReadResult Bitmap::Read(const char* path) {
    const FileHandle stream = OpenForReading(path);
    return Read(stream.get());
}

ReadResult Bitmap::Read(std::FILE* stream) {
    if (stream == nullptr) {
        // Every failure but a wrong signature leaves a 1 x 1 bitmap at 1 bit
        // per pixel, so a failed load never leaves a half-filled image behind.
        SetSize(1, 1);
        SetBitDepth(1);
        return ReadResult::kCannotOpen;
    }
    ByteSource source(stream);
    return DecodeBmp(source, kStrictPolicy, *this).result;
}

}  // namespace bmpfx
