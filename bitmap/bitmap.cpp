/*
 * Keeps a bitmap's depth, size, palette, resolution and BGRA pixel grid consistent as each one
 * changes. SetSize and SetBitDepth build their new grid or palette before touching any field, so a
 * failed allocation leaves the bitmap as it was. Moves go through Swap. Copying from a non-const
 * source sets depth first, then size, resolution, palette and pixels in that order. Resolution is
 * held as pixels per metre and converted to dots per inch when read.
 */
#include <bmpfx/bitmap/bitmap.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "parallel/for_each_range.h"
#include "support/checked_size.h"
#include "support/large_buffer.h"
#include "support/truncate.h"

namespace bmpfx {
namespace {

// Pixels per metre for one dot per inch, and metres per inch.
constexpr double kPelsPerMeterPerDpi = 39.37007874015748;
constexpr double kMetersPerInch = 0.0254;

// Takes the field by reference and writes 3780 into it when it is 0, so reading an unset
// resolution also sets it. 3780 x 0.0254 = 96.012, truncated to 96.
int DotsPerInch(int& pelsPerMeter) {
    if (pelsPerMeter == 0) pelsPerMeter = 3780;
    return TruncateToInt(static_cast<double>(pelsPerMeter) * kMetersPerInch);
}

}  // namespace

Bitmap::Bitmap() : pixels(1) {}

// Starts from a default bitmap and then swaps, so other is left holding the default one-element
// grid.
Bitmap::Bitmap(Bitmap&& other) noexcept : Bitmap() {
    Swap(other);
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        // The old contents end up in taken and are freed when it goes out of scope.
        Bitmap taken(std::move(other));
        Swap(taken);
    }
    return *this;
}

// Every field must be listed here, because both moves rely on this exchange.
void Bitmap::Swap(Bitmap& other) noexcept {
    std::swap(bitDepth, other.bitDepth);
    std::swap(width, other.width);
    std::swap(height, other.height);
    pixels.swap(other.pixels);
    palette.swap(other.palette);
    std::swap(xPelsPerMeter, other.xPelsPerMeter);
    std::swap(yPelsPerMeter, other.yPelsPerMeter);
    extraBlock1.swap(other.extraBlock1);
    extraBlock2.swap(other.extraBlock2);
}

// The source is non-const because its dots-per-inch getters can write a default resolution into
// it.
Bitmap::Bitmap(Bitmap& source) : Bitmap() {
    SetBitDepth(source.BitDepth());
    if (!SetSize(source.Width(), source.Height())) return;
    const int horizontal = source.HorizontalDotsPerInch();
    const int vertical = source.VerticalDotsPerInch();
    SetDotsPerInch(horizontal, vertical);
    // The palette is copied through GetColor and SetColor, which bounds-check each index.
    if (IsIndexedDepth(bitDepth)) {
        for (int i = 0; i < NumberOfColors(); ++i)
            SetColor(i, source.GetColor(i));
    }
    pixels = source.pixels;
}

bool Bitmap::SetSize(int w, int h) {
    if (w < 1 || h < 1) return false;
    const std::optional<std::size_t> count = CheckedGridElements(w, h, sizeof(BgraPixel));
    if (!count) return false;
    try {
        std::vector<BgraPixel> grid;
        ReserveFresh(grid, *count, RunSplit);
        grid.assign(*count, kTransparentWhite);
        pixels = std::move(grid);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool Bitmap::SetBitDepth(int depth) {
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        return false;
    }
    // The new palette is made before anything changes, so a failed
    // allocation leaves depth and palette as they were.
    std::vector<BgraPixel> fresh;
    if (IsIndexedDepth(depth)) {
        try {
            // 2^depth entries; for example, 256 at depth 8.
            fresh.assign(static_cast<std::size_t>(1) << depth, BgraPixel{});
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    bitDepth = depth;
    palette = std::move(fresh);
    BuildDefaultPalette();
    return true;
}

BgraPixel Bitmap::GetColor(int index) const {
    if (!IsIndexedDepth(bitDepth) || index < 0 || index >= NumberOfColors() ||
        static_cast<std::size_t>(index) >= palette.size()) {
        return kTransparentWhite;
    }
    return palette[static_cast<std::size_t>(index)];
}

bool Bitmap::SetColor(int index, BgraPixel color) {
    if (!IsIndexedDepth(bitDepth) || index < 0 || index >= NumberOfColors() ||
        static_cast<std::size_t>(index) >= palette.size()) {
        return false;
    }
    palette[static_cast<std::size_t>(index)] = color;
    return true;
}

int Bitmap::NumberOfColors() const {
    // Depth 32 counts as 2^24 = 16,777,216 colours, the same as depth 24.
    return IntPow(2, bitDepth == 32 ? 24 : bitDepth);
}

void Bitmap::SetDotsPerInch(int horizontal, int vertical) {
    // 96 dpi gives 96 x 39.370... = 3779.5, truncated to 3779.
    xPelsPerMeter = TruncateToInt(static_cast<double>(horizontal) * kPelsPerMeterPerDpi);
    yPelsPerMeter = TruncateToInt(static_cast<double>(vertical) * kPelsPerMeterPerDpi);
}

int Bitmap::HorizontalDotsPerInch() {
    return DotsPerInch(xPelsPerMeter);
}
int Bitmap::VerticalDotsPerInch() {
    return DotsPerInch(yPelsPerMeter);
}

int IntPow(int base, int exponent) {
    // Unsigned arithmetic wraps where signed overflow would be undefined; the
    // result is the same two's-complement value.
    unsigned result = 1;
    // An exponent of 0 or less leaves the result at 1.
    for (int i = 0; i < exponent; ++i)
        result *= static_cast<unsigned>(base);
    return static_cast<int>(result);
}

}  // namespace bmpfx
