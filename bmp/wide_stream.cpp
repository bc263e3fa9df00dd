// The wide reader from a stream.
#include "bmp/wide_stream.h"

#include "byte_source.h"
#include "decoder.h"
#include "read_policy.h"

namespace bmpfx {

BmpReadReport ReadBmpStream(std::FILE* stream, Bitmap& bitmap) {
    ByteSource source(stream);
    return DecodeBmp(source, kWidePolicy, bitmap);
}

}  // namespace bmpfx
