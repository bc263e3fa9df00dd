// The wide reader from a stream.
#include "bmp/wide_stream.h"

#include "byte_source.h"
#include "decoder.h"
#include "read_policy.h"

namespace bmpfx {

// Decodes exactly as ReadBmp does under kWidePolicy, but the ByteSource reads from the stream.
BmpReadReport ReadBmpStream(std::FILE* stream, Bitmap& bitmap, const ReadOptions& options) {
    ByteSource source(stream);
    return DecodeBmp(source, kWidePolicy, bitmap, options);
}

// Builds the source from the stream together with `head` and only inspects it. No bitmap is filled
// and no policy is passed.
BmpReadReport InspectBmpStream(std::FILE* stream, std::span<const std::uint8_t> head,
                               const ReadOptions& options) {
    ByteSource source(stream, head);
    return InspectBmp(source, options);
}

}  // namespace bmpfx
