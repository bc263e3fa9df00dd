// One stored pixel row <-> one row of the grid, at each depth but 16 bits.
#include "row_codecs.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace bmpfx {
namespace {

// The grid's row y, or nothing when y is outside the grid (or the public
// fields disagree with the grid's size).
template <typename B>
auto RowStart(B& bitmap, int y) -> decltype(bitmap.pixels.data()) {
    if (y < 0 || y >= bitmap.height || bitmap.width < 1) return nullptr;
    const auto width = static_cast<std::size_t>(bitmap.width);
    if ((static_cast<std::size_t>(y) + 1) * width > bitmap.pixels.size()) return nullptr;
    return bitmap.pixels.data() + static_cast<std::size_t>(y) * width;
}

// Bytes that hold `width` pixels at `pixelsPerByte` pixels per byte.
std::size_t BytesFor(int width, int pixelsPerByte) {
    return (static_cast<std::size_t>(width) + static_cast<std::size_t>(pixelsPerByte) - 1) /
           static_cast<std::size_t>(pixelsPerByte);
}

// The colours of indices 0 to 2^bits - 1 as GetColor gives them. The palette
// itself serves when it is complete; otherwise the table is filled in `local`.
template <int bits>
const BgraPixel* ColorTable(const Bitmap& bitmap, std::array<BgraPixel, 1 << bits>& local) {
    constexpr int count = 1 << bits;
    if (bitmap.bitDepth == bits && bitmap.palette.size() >= count) return bitmap.palette.data();
    for (int i = 0; i < count; ++i)
        local[static_cast<std::size_t>(i)] = bitmap.GetColor(i);
    return local.data();
}

template <int bits>
bool ReadIndexedRow(Bitmap& bitmap, std::span<const std::uint8_t> row, int y) {
    constexpr int perByte = 8 / bits;
    constexpr unsigned mask = (1u << bits) - 1;
    if (row.size() < BytesFor(bitmap.width, perByte)) return false;
    BgraPixel* out = RowStart(bitmap, y);
    if (out == nullptr) return false;
    std::array<BgraPixel, 1 << bits> local;
    const BgraPixel* colors = ColorTable<bits>(bitmap, local);
    const int width = bitmap.width;
    for (int x = 0; x < width; ++x) {
        // The first pixel of a byte sits in its most significant bits.
        const int shift = 8 - bits - (x % perByte) * bits;
        const unsigned index = (row[static_cast<std::size_t>(x / perByte)] >> shift) & mask;
        out[x] = colors[index];
    }
    return true;
}

template <int bits>
bool EncodeIndexedRow(const Bitmap& bitmap, PaletteMatcher& matcher, std::span<std::uint8_t> row,
                      int y) {
    constexpr int perByte = 8 / bits;
    const std::size_t bytes = BytesFor(bitmap.width, perByte);
    if (row.size() < bytes) return false;
    const BgraPixel* in = RowStart(bitmap, y);
    if (in == nullptr) return false;
    const int width = bitmap.width;
    if constexpr (bits == 8) {
        for (int x = 0; x < width; ++x)
            row[static_cast<std::size_t>(x)] = matcher.Nearest(in[x]);
    } else {
        // Pixels past the end of the row add nothing to the last byte.
        for (std::size_t k = 0; k < bytes; ++k) {
            unsigned packed = 0;
            for (int j = 0; j < perByte; ++j) {
                const int x = static_cast<int>(k) * perByte + j;
                if (x < width) packed |= unsigned{matcher.Nearest(in[x])} << (8 - bits - j * bits);
            }
            row[k] = static_cast<std::uint8_t>(packed);
        }
    }
    return true;
}

std::unique_ptr<PaletteMatcher> MakeMatcher(const Bitmap& bitmap) {
    try {
        return std::make_unique<PaletteMatcher>(bitmap);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

bool Bitmap::ReadRow1(std::span<const std::uint8_t> row, int y) {
    return ReadIndexedRow<1>(*this, row, y);
}

bool Bitmap::ReadRow4(std::span<const std::uint8_t> row, int y) {
    return ReadIndexedRow<4>(*this, row, y);
}

bool Bitmap::ReadRow8(std::span<const std::uint8_t> row, int y) {
    return ReadIndexedRow<8>(*this, row, y);
}

bool Bitmap::ReadRow24(std::span<const std::uint8_t> row, int y) {
    if (row.size() / 3 < static_cast<std::size_t>(width)) return false;
    BgraPixel* out = RowStart(*this, y);
    if (out == nullptr) return false;
    // Alpha keeps what the pixel held: 0 straight after SetSize.
    const std::uint8_t* in = row.data();
    const int last = width - 1;
    // Four bytes at a time, the fourth being the next pixel's blue, put back
    // by the pixel's own alpha; the last pixel may end the buffer.
    for (int x = 0; x < last; ++x, in += 3) {
        BgraPixel pixel;
        std::memcpy(&pixel, in, sizeof pixel);
        pixel.alpha = out[x].alpha;
        out[x] = pixel;
    }
    out[last].blue = in[0];
    out[last].green = in[1];
    out[last].red = in[2];
    return true;
}

bool Bitmap::ReadRow32(std::span<const std::uint8_t> row, int y) {
    if (row.size() / 4 < static_cast<std::size_t>(width)) return false;
    BgraPixel* out = RowStart(*this, y);
    if (out == nullptr) return false;
    const std::uint8_t* in = row.data();
    for (int x = 0; x < width; ++x, in += 4)
        out[x] = BgraPixel{in[0], in[1], in[2], in[3]};
    return true;
}

bool Bitmap::WriteRow1(std::span<std::uint8_t> row, int y) const {
    const auto matcher = MakeMatcher(*this);
    return matcher && EncodeIndexedRow<1>(*this, *matcher, row, y);
}

bool Bitmap::WriteRow4(std::span<std::uint8_t> row, int y) const {
    const auto matcher = MakeMatcher(*this);
    return matcher && EncodeIndexedRow<4>(*this, *matcher, row, y);
}

bool Bitmap::WriteRow8(std::span<std::uint8_t> row, int y) const {
    const auto matcher = MakeMatcher(*this);
    return matcher && EncodeIndexedRow<8>(*this, *matcher, row, y);
}

bool Bitmap::WriteRow24(std::span<std::uint8_t> row, int y) const {
    if (row.size() / 3 < static_cast<std::size_t>(width)) return false;
    const BgraPixel* in = RowStart(*this, y);
    if (in == nullptr) return false;
    std::uint8_t* out = row.data();
    const int last = width - 1;
    // Four bytes at a time: the alpha byte lands where the next pixel's blue
    // goes and is overwritten by it. The last pixel leaves the padding alone.
    for (int x = 0; x < last; ++x, out += 3)
        std::memcpy(out, &in[x], sizeof in[x]);
    out[0] = in[last].blue;
    out[1] = in[last].green;
    out[2] = in[last].red;
    return true;
}

bool Bitmap::WriteRow32(std::span<std::uint8_t> row, int y) const {
    if (row.size() / 4 < static_cast<std::size_t>(width)) return false;
    const BgraPixel* in = RowStart(*this, y);
    if (in == nullptr) return false;
    std::uint8_t* out = row.data();
    for (int x = 0; x < width; ++x, out += 4) {
        out[0] = in[x].blue;
        out[1] = in[x].green;
        out[2] = in[x].red;
        out[3] = in[x].alpha;
    }
    return true;
}

bool ReadTwoBitRow(Bitmap& bitmap, std::span<const std::uint8_t> row, int y) {
    return ReadIndexedRow<2>(bitmap, row, y);
}

bool WriteIndexedRow(const Bitmap& bitmap, PaletteMatcher& matcher, std::span<std::uint8_t> row,
                     int y) {
    switch (bitmap.bitDepth) {
        case 1:
            return EncodeIndexedRow<1>(bitmap, matcher, row, y);
        case 4:
            return EncodeIndexedRow<4>(bitmap, matcher, row, y);
        case 8:
            return EncodeIndexedRow<8>(bitmap, matcher, row, y);
        default:
            return false;
    }
}

}  // namespace bmpfx
