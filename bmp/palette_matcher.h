// Nearest-colour search for writing indexed rows, with the results of
// Bitmap::NearestPaletteIndex but fast enough to run once per pixel of a
// large image. Private to the BMP codec.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx {

class PaletteMatcher {
  public:
    // Takes a snapshot of the palette as NearestPaletteIndex sees it: GetColor
    // of every index below NumberOfColors. Meant for 1, 4 and 8 bits. About
    // 60 KiB: keep it on the heap.
    explicit PaletteMatcher(const Bitmap& bitmap);

    std::uint8_t Nearest(BgraPixel pixel);

  private:
    static constexpr int kMaxEntries = 256;
    // The colour cube is cut into cells of 16 x 16 x 16 colours; each cell
    // lists the entries that can be nearest to some colour inside it.
    static constexpr int kCellBits = 4;
    static constexpr int kCellsPerAxis = 256 >> kCellBits;
    static constexpr int kCells = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;
    static constexpr std::uint16_t kCellNotBuilt = 0xFFFF;
    static constexpr int kCacheBits = 12;
    static constexpr std::uint32_t kCacheSize = std::uint32_t{1} << kCacheBits;

    std::span<const std::uint8_t> Candidates(int blue, int green, int red);
    std::uint8_t Search(int blue, int green, int red);

    int count_ = 0;  // entries searched, in index order
    std::array<std::int32_t, kMaxEntries> blue_{};
    std::array<std::int32_t, kMaxEntries> green_{};
    std::array<std::int32_t, kMaxEntries> red_{};
    // Candidate lists, built the first time a colour of the cell is met.
    std::array<std::uint32_t, kCells> cellStart_{};
    std::array<std::uint16_t, kCells> cellCount_{};
    std::vector<std::uint8_t> candidates_;
    std::array<std::uint8_t, kMaxEntries> allIndices_{};
    // Direct-mapped cache of earlier answers; a key is the colour with bit 24
    // set, so 0 marks an empty slot.
    std::array<std::uint32_t, kCacheSize> keys_{};
    std::array<std::uint8_t, kCacheSize> answers_{};
};

}  // namespace bmpfx
