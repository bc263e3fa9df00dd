// The one BMP decoder: headers, sections and pixel rows, under a reader's
// policy. The wide reader and the exports' reader are this decoder with
// kWidePolicy and kStrictPolicy. Private to the BMP codec.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/wide_reader.h>

#include "bit_fields.h"
#include "byte_source.h"
#include "read_policy.h"
#include "sixteen_bit.h"

namespace bmpfx {

// The report of the headers at the start of `source`, nothing decoded:
// result is kOk when the policy reads the file (memory permitting), otherwise
// the reason it does not; an image of more than `maxPixels` pixels is
// kTooLarge. strictReaderAccepts is set once the signature is read.
BmpReadReport ReadBmpHeaders(ByteSource& source, const ReadPolicy& policy,
                             std::int64_t maxPixels = kMaxPixels);

// Decodes the file into `bitmap` under `policy`, as wide_reader.h says of
// ReadBmp. Every refusal but kNotBmp leaves the bitmap 1 x 1 at 1 bit per pixel.
BmpReadReport DecodeBmp(ByteSource& source, const ReadPolicy& policy, Bitmap& bitmap,
                        const ReadOptions& options = {});

// What DecodeBmp would report under the wide policy, no image allocated and
// no pixel decoded, as wide_stream.h says of InspectBmpStream.
BmpReadReport InspectBmp(ByteSource& source, const ReadOptions& options);

// Where the stored rows of a file lie.
struct RowLayout {
    std::uint64_t pixelStart = 0;
    std::uint32_t rowBytes = 0;
};

// Everything DecodeBmp does but decode the pixels: the report of the
// headers, and the bitmap given its depth, palette and resolution, one row
// tall. Where the report is kOk and the pixels are stored uncompressed,
// `layout` says where their rows lie.
BmpReadReport DecodeBmpLayout(ByteSource& source, const ReadPolicy& policy, Bitmap& bitmap,
                              RowLayout& layout);

// Turns the stored rows of an uncompressed file into rows of pixels. Each
// row decodes on its own, so rows may be decoded on several threads at once.
class StoredRowDecoder {
  public:
    explicit StoredRowDecoder(const BmpReadReport& report);

    // Decodes a stored row, all of it present, into row y of `bitmap`, whose
    // pixels hold what a fresh bitmap holds.
    void Decode(std::span<const std::uint8_t> row, Bitmap& bitmap, int y) const;
    // For 16-bit pixels, the decoder, whose rows carry a value from one to
    // the next where the file ends early.
    const std::optional<SixteenBitDecoder>& Sixteen() const { return sixteen_; }

  private:
    int bitsPerPixel_;
    std::optional<SixteenBitDecoder> sixteen_;
    std::optional<BitFieldsDecoder> bitFields_;
};

}  // namespace bmpfx
