// The nearest palette entry to a colour: the plain search, and the cell-indexed
// one the writer runs for every pixel.
#include "palette_matcher.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bmpfx {
namespace {

int SquaredDistance(BgraPixel a, BgraPixel b) {
    const int db = a.blue - b.blue;
    const int dg = a.green - b.green;
    const int dr = a.red - b.red;
    return db * db + dg * dg + dr * dr;
}

// How many palette entries the search sees as stored, and whether transparent
// white stands in for the entries past them (GetColor's answer outside the palette).
struct SearchedEntries {
    int stored;
    bool whiteTail;
};

SearchedEntries Entries(const Bitmap& bitmap) {
    const int n = bitmap.NumberOfColors();
    const std::size_t held = IsIndexedDepth(bitmap.bitDepth) ? bitmap.palette.size() : 0;
    const int stored = n < 0 ? 0 : static_cast<int>(std::min<std::size_t>(held, n));
    return {stored, stored < n};
}

}  // namespace

std::uint8_t Bitmap::NearestPaletteIndex(BgraPixel pixel) const {
    // The lowest index at the smallest distance; an exact match ends the search.
    int best = 999999;
    int result = 0;
    const SearchedEntries entries = Entries(*this);
    for (int i = 0; i < entries.stored; ++i) {
        const int d = SquaredDistance(palette[static_cast<std::size_t>(i)], pixel);
        if (d < best) {
            best = d;
            result = i;
            if (best == 0) return static_cast<std::uint8_t>(result);
        }
    }
    // Every index past the stored entries reads as the same white, so the
    // first of them is the only one that can win.
    if (entries.whiteTail && SquaredDistance(kTransparentWhite, pixel) < best) {
        result = entries.stored;
    }
    return static_cast<std::uint8_t>(result);
}

PaletteMatcher::PaletteMatcher(const Bitmap& bitmap) {
    const SearchedEntries entries = Entries(bitmap);
    const int stored = std::min(entries.stored, kMaxEntries);
    for (int i = 0; i < stored; ++i) {
        const BgraPixel c = bitmap.palette[static_cast<std::size_t>(i)];
        blue_[i] = c.blue;
        green_[i] = c.green;
        red_[i] = c.red;
    }
    count_ = stored;
    if (entries.whiteTail && stored < kMaxEntries) {
        blue_[stored] = kTransparentWhite.blue;
        green_[stored] = kTransparentWhite.green;
        red_[stored] = kTransparentWhite.red;
        count_ = stored + 1;
    }
    for (int i = 0; i < kMaxEntries; ++i)
        allIndices_[i] = static_cast<std::uint8_t>(i);
    cellCount_.fill(kCellNotBuilt);
}

std::span<const std::uint8_t> PaletteMatcher::Candidates(int blue, int green, int red) {
    const int cell = (((red >> kCellBits) * kCellsPerAxis) + (green >> kCellBits)) * kCellsPerAxis +
                     (blue >> kCellBits);
    if (cellCount_[cell] == kCellNotBuilt) {
        // No colour of the cell is farther from its nearest entry than
        // `reach`, the smallest farthest-corner distance of any entry. An entry
        // whose nearest point of the cell lies beyond `reach` can therefore
        // never win nor tie there, and every other entry stays on the list.
        constexpr int kSide = (1 << kCellBits) - 1;
        const int low[3] = {blue & ~kSide, green & ~kSide, red & ~kSide};
        std::array<std::int32_t, kMaxEntries> nearest;
        std::int32_t reach = INT32_MAX;
        for (int i = 0; i < count_; ++i) {
            const std::int32_t value[3] = {blue_[i], green_[i], red_[i]};
            std::int32_t near = 0;
            std::int32_t far = 0;
            for (int c = 0; c < 3; ++c) {
                const std::int32_t below = low[c] - value[c];
                const std::int32_t above = value[c] - (low[c] + kSide);
                const std::int32_t gap = std::max({below, above, 0});
                const std::int32_t span = std::max(std::abs(below), std::abs(above));
                near += gap * gap;
                far += span * span;
            }
            nearest[i] = near;
            reach = std::min(reach, far);
        }
        const std::size_t start = candidates_.size();
        try {
            for (int i = 0; i < count_; ++i) {
                if (nearest[i] <= reach) candidates_.push_back(static_cast<std::uint8_t>(i));
            }
        } catch (const std::bad_alloc&) {
            // Without room for the list, the whole palette is searched.
            candidates_.resize(start);
            return std::span<const std::uint8_t>(allIndices_).first(count_);
        }
        cellStart_[cell] = static_cast<std::uint32_t>(start);
        cellCount_[cell] = static_cast<std::uint16_t>(candidates_.size() - start);
    }
    return std::span<const std::uint8_t>(candidates_).subspan(cellStart_[cell], cellCount_[cell]);
}

std::uint8_t PaletteMatcher::Search(int blue, int green, int red) {
    // The candidates in index order, keeping the first strictly smaller
    // distance: the answer of the search over the whole palette.
    int best = INT32_MAX;
    std::uint8_t result = 0;
    for (const std::uint8_t i : Candidates(blue, green, red)) {
        const std::int32_t db = blue_[i] - blue;
        const std::int32_t dg = green_[i] - green;
        const std::int32_t dr = red_[i] - red;
        const std::int32_t d = db * db + dg * dg + dr * dr;
        if (d < best) {
            best = d;
            result = i;
            if (d == 0) break;
        }
    }
    return result;
}

std::uint8_t PaletteMatcher::Nearest(BgraPixel pixel) {
    const std::uint32_t key = (std::uint32_t{1} << 24) | (std::uint32_t{pixel.red} << 16) |
                              (std::uint32_t{pixel.green} << 8) | pixel.blue;
    const std::uint32_t slot = (key * 2654435761u) >> (32 - kCacheBits);
    if (keys_[slot] != key) {
        keys_[slot] = key;
        answers_[slot] = Search(pixel.blue, pixel.green, pixel.red);
    }
    return answers_[slot];
}

}  // namespace bmpfx
