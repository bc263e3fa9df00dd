// One stored pixel row <-> one row of the grid, at each depth but 16 bits.
#include "row_codecs.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace bmpfx {
namespace {

// The grid's row y, or nothing when y is outside the grid (or the public
// fields disagree with the grid's size).
template <typename B>
auto RowStart(B& bitmap, int y) -> decltype(bitmap.pixels.data()) {
    if (y < 0 || y >= bitmap.height || bitmap.width < 1) return nullptr;
    const auto width = static_cast<std::size_t>(bitmap.width);
    // In 64 bits: fields out of step with the grid could wrap a 32-bit size_t.
    if ((static_cast<std::uint64_t>(y) + 1) * width > bitmap.pixels.size()) return nullptr;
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

// Stored 24-bit pixels (blue, green, red) into grid pixels. Four at a time
// where words are little-endian: twelve bytes, read as a 64-bit and a 32-bit
// word, hold four pixels, written as two 64-bit words. Alpha keeps what the
// pixel held with `keepAlpha`, else is 0.
template <bool keepAlpha>
void ExpandBgr(const std::uint8_t* in, BgraPixel* out, std::size_t count) {
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kColours = 0x00FFFFFF00FFFFFFu;
        for (; x + 4 <= count; x += 4, in += 12) {
            std::uint64_t low;
            std::uint32_t high;
            std::memcpy(&low, in, 8);
            std::memcpy(&high, in + 8, 4);
            std::uint64_t first = (low & 0xFFFFFFu) | ((low << 8) & 0x00FFFFFF00000000u);
            std::uint64_t second = (low >> 48) | (std::uint64_t{high & 0xFFu} << 16) |
                                   (std::uint64_t{high >> 8} << 32);
            if constexpr (keepAlpha) {
                std::uint64_t held[2];
                std::memcpy(held, static_cast<const void*>(out + x), 16);
                first |= held[0] & ~kColours;
                second |= held[1] & ~kColours;
            }
            std::memcpy(static_cast<void*>(out + x), &first, 8);
            std::memcpy(static_cast<void*>(out + x + 2), &second, 8);
        }
    }
    for (; x < count; ++x, in += 3) {
        out[x].blue = in[0];
        out[x].green = in[1];
        out[x].red = in[2];
        if constexpr (!keepAlpha) out[x].alpha = 0;
    }
}

// Grid pixels into stored 24-bit pixels, four at a time as ExpandBgr reads
// them; writes 3 x count bytes and nothing after them.
void PackBgr(const BgraPixel* in, std::uint8_t* out, std::size_t count) {
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= count; x += 4, out += 12) {
            std::uint64_t first;
            std::uint64_t second;
            std::memcpy(&first, static_cast<const void*>(in + x), 8);
            std::memcpy(&second, static_cast<const void*>(in + x + 2), 8);
            const std::uint64_t low =
                (first & 0xFFFFFFu) | ((first >> 8) & 0xFFFFFF000000u) | (second << 48);
            const auto high = static_cast<std::uint32_t>(((second >> 16) & 0xFFu) |
                                                         ((second >> 24) & 0xFFFFFF00u));
            std::memcpy(out, &low, 8);
            std::memcpy(out + 8, &high, 4);
        }
    }
    for (; x < count; ++x, out += 3) {
        out[0] = in[x].blue;
        out[1] = in[x].green;
        out[2] = in[x].red;
    }
}

// Indices into the colours as stored 24-bit pixels; four at a time where
// words are little-endian, as PackBgr writes them.
template <int bits>
void IndicesToBgr(const std::uint32_t* colours, const std::uint8_t* in, std::uint8_t* out,
                  std::size_t count) {
    constexpr std::size_t perByte = 8 / bits;
    constexpr unsigned mask = (1u << bits) - 1;
    const auto colour = [&](std::size_t x) -> std::uint64_t {
        // The first pixel of a byte sits in its most significant bits.
        const auto shift = static_cast<unsigned>(8 - bits - static_cast<int>(x % perByte) * bits);
        return colours[(in[x / perByte] >> shift) & mask];
    };
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= count; x += 4, out += 12) {
            const std::uint64_t third = colour(x + 2);
            const std::uint64_t low = colour(x) | (colour(x + 1) << 24) | (third << 48);
            const auto high = static_cast<std::uint32_t>((third >> 16) | (colour(x + 3) << 8));
            std::memcpy(out, &low, 8);
            std::memcpy(out + 8, &high, 4);
        }
    }
    for (; x < count; ++x, out += 3) {
        const auto stored = static_cast<std::uint32_t>(colour(x));
        out[0] = static_cast<std::uint8_t>(stored);
        out[1] = static_cast<std::uint8_t>(stored >> 8);
        out[2] = static_cast<std::uint8_t>(stored >> 16);
    }
}

template <int bits>
void StoreColours(const Bitmap& bitmap, std::array<std::uint32_t, 256>& colours) {
    std::array<BgraPixel, 1 << bits> local;
    const BgraPixel* table = ColorTable<bits>(bitmap, local);
    for (std::size_t i = 0; i < local.size(); ++i) {
        colours[i] = std::uint32_t{table[i].blue} | (std::uint32_t{table[i].green} << 8) |
                     (std::uint32_t{table[i].red} << 16);
    }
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
    ExpandBgr<true>(row.data(), out, static_cast<std::size_t>(width));
    return true;
}

void DecodeFreshRow24(const std::uint8_t* row, BgraPixel* out, std::size_t width) {
    ExpandBgr<false>(row, out, width);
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
    // The padding after the last pixel is left alone.
    PackBgr(in, row.data(), static_cast<std::size_t>(width));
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

std::optional<IndexedToBgr> IndexedToBgr::For(const Bitmap& bitmap, int bits) {
    IndexedToBgr converter;
    converter.bits_ = bits;
    switch (bits) {
        case 1:
            StoreColours<1>(bitmap, converter.colours_);
            return converter;
        case 2:
            StoreColours<2>(bitmap, converter.colours_);
            return converter;
        case 4:
            StoreColours<4>(bitmap, converter.colours_);
            return converter;
        case 8:
            StoreColours<8>(bitmap, converter.colours_);
            return converter;
        default:
            return std::nullopt;
    }
}

void IndexedToBgr::Convert(const std::uint8_t* row, std::uint8_t* out, std::size_t width) const {
    switch (bits_) {
        case 1:
            return IndicesToBgr<1>(colours_.data(), row, out, width);
        case 2:
            return IndicesToBgr<2>(colours_.data(), row, out, width);
        case 4:
            return IndicesToBgr<4>(colours_.data(), row, out, width);
        default:
            return IndicesToBgr<8>(colours_.data(), row, out, width);
    }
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
