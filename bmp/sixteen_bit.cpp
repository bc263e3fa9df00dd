/*
 * Decodes 16-bit pixel values through bit-field masks and writes 16-bit pixel sections in 5-6-5.
 * The constructor turns each mask into a shift once, so Decode only masks, shifts and multiplies
 * by 8 for each pixel. DecodeRow runs Decode across one stored row and repeats the last value over
 * pixels whose bytes never arrived. The writer emits the three masks, then the bitmap's rows from
 * last to first, as stored rows run bottom-up.
 */
#include "sixteen_bit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

#include <bmpfx/bmp/format.h>

#include "bit_fields.h"
#include "bmp/stream_io.h"
#include "little_endian.h"

namespace bmpfx {
SixteenBitDecoder::SixteenBitDecoder(const std::array<std::uint32_t, 3>& masks,
                                     std::uint32_t alphaMask) {
    // Bits above 16 are dropped first, so a mask there counts as 0 and leaves alpha as it is.
    alphaMask &= 0xFFFF;
    if (alphaMask != 0 && IsContiguousMask(alphaMask)) {
        alphaMask_ = alphaMask;
        alphaShift_ = std::countr_zero(alphaMask);
        alphaBits_ = std::popcount(alphaMask);
    }
    for (std::size_t i = 0; i < masks.size(); ++i) {
        const std::uint32_t mask = masks[i] & 0xFFFF;
        // A mask above 31 is shifted down until it is 31 or below. A narrow
        // mask at the bottom of the word (below 16) is moved up instead, until
        // it reaches 16, so that a 4-bit field reaches 240 as the others do.
        int shift = 0;
        // For 0xF800 this gives shift 11 and 0x1F; for 6-bit green 0x07E0 it gives shift 6, so
        // 0x7E0 becomes 31 and the field's lowest bit is lost.
        for (std::uint32_t m = mask; m > 31; m >>= 1)
            ++shift;
        if (mask != 0) {
            for (std::uint32_t m = mask; m < 16; m <<= 1)
                --shift;
        }
        channels_[i] = {mask, shift};
    }
}

std::uint8_t SixteenBitDecoder::ExtractAlpha(std::uint32_t value) const {
    return ScaleBitField((value & alphaMask_) >> alphaShift_, alphaBits_);
}

void SixteenBitDecoder::DecodeRow(const std::uint8_t* row, std::size_t got, BgraPixel* out,
                                  std::size_t width, std::uint32_t& value) const {
    // The pixels whose two bytes both arrived, never more than the row holds.
    const std::size_t whole = std::min(got / 2, width);
    for (std::size_t x = 0; x < whole; ++x) {
        value = LoadLittle16(row + 2 * x);
        Decode(value, out[x]);
    }
    if (whole == width) return;
    // One odd byte after the whole values starts pixel `whole`: it replaces the low byte and the
    // high byte of the carried value stays.
    if (got % 2 == 1 && got / 2 == whole) value = (value & 0xFF00) | row[2 * whole];
    // Copied from the output pixel, so its alpha stays as it was when there is no alpha field.
    BgraPixel repeated = out[whole];
    Decode(value, repeated);
    for (std::size_t x = whole; x < width; ++x) {
        out[x].blue = repeated.blue;
        out[x].green = repeated.green;
        out[x].red = repeated.red;
        if (alphaBits_ > 0) out[x].alpha = repeated.alpha;
    }
}

bool WriteSixteenBitMasks(std::FILE* stream) {
    std::array<std::uint8_t, kBitFieldsMasksSize> masks{};
    StoreLittle32(masks.data(), 0xF800);  // red, green, blue: 5-6-5
    StoreLittle32(masks.data() + 4, 0x07E0);
    StoreLittle32(masks.data() + 8, 0x001F);
    return WriteBytes(masks.data(), masks.size(), stream);
}

void StoreSixteenBitRow(const BgraPixel* in, std::size_t width, std::uint8_t* out) {
    for (std::size_t x = 0; x < width; ++x) {
        const BgraPixel p = in[x];
        // For example, red 255, green 255 and blue 0 give 31 * 2048 + 63 * 32 + 0 = 0xFFE0.
        StoreLittle16(out + 2 * x, (p.red >> 3) * 2048u + (p.green >> 2) * 32u + (p.blue >> 3));
    }
}

bool WriteSixteenBitSection(const Bitmap& bitmap, std::FILE* stream) {
    if (!WriteSixteenBitMasks(stream)) return false;

    const auto width = static_cast<std::size_t>(bitmap.width);
    std::vector<std::uint8_t> row;
    try {
        // Zeroed once: the padding bytes after the pixels stay 0 in every row.
        row.assign(static_cast<std::size_t>(RowBytes(bitmap.width, 16)), 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    for (int y = bitmap.height - 1; y >= 0; --y) {
        StoreSixteenBitRow(bitmap.pixels.data() + static_cast<std::size_t>(y) * width, width,
                           row.data());
        if (!WriteBytes(row.data(), row.size(), stream)) return false;
    }
    return true;
}

}  // namespace bmpfx
