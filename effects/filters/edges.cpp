// Eight-neighbour Laplacian edge detection.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "canvas/out_of_memory.h"
#include "parallel/for_each_range.h"

namespace bmpfx {
namespace {

// 8 times the centre minus its eight neighbours, kept to its low eight bits:
// flat areas become 0 and the rims of details wrap around instead of clamping.
template <std::uint8_t Rgba::*Channel>
std::uint8_t Laplacian(const Rgba* above, const Rgba* row, const Rgba* below, std::size_t x) {
    const int neighbours = above[x - 1].*Channel + above[x].*Channel + above[x + 1].*Channel +
                           row[x - 1].*Channel + row[x + 1].*Channel + below[x - 1].*Channel +
                           below[x].*Channel + below[x + 1].*Channel;
    return static_cast<std::uint8_t>((8 * (row[x].*Channel) - neighbours) & 0xFF);
}

}  // namespace

bool Canvas::DetectEdges() {
    // The one-pixel frame becomes black, and every alpha 0.
    constexpr Rgba kFrame{0, 0, 0, 0};
    if (width < 3 || height < 3) {
        std::fill(pixels.begin(), pixels.end(), kFrame);
        return true;
    }

    // Every result reads unfiltered values only. The inner rows are rewritten
    // in bands, each top to bottom, so the unfiltered values a band could lose
    // are those of the row above it and the row below it, which other bands
    // rewrite, and of its own row above and row being rewritten: the first two
    // are kept aside for every band before any is rewritten, the other two by
    // the band as it goes, in a third and fourth row of its own: all working
    // memory is had before any pixel changes.
    const auto w = static_cast<std::size_t>(width);
    constexpr int kBandRows = 32;
    const int innerRows = height - 2;
    const int bands = (innerRows + kBandRows - 1) / kBandRows;
    std::vector<Rgba> borders;
    std::vector<Rgba> scratch;
    if (!RunOrOutOfMemory([&] {
            borders.resize(2 * static_cast<std::size_t>(bands) * w);
            scratch.resize(2 * static_cast<std::size_t>(bands) * w);
        })) {
        return false;
    }
    for (int band = 0; band < bands; ++band) {
        const int first = 1 + band * kBandRows;
        const int end = std::min(first + kBandRows, height - 1);
        std::copy_n(&At(0, first - 1), w, &borders[2 * static_cast<std::size_t>(band) * w]);
        std::copy_n(&At(0, end), w, &borders[(2 * static_cast<std::size_t>(band) + 1) * w]);
    }

    ForEachRange(bands, std::int64_t{kBandRows} * width, [&](std::int64_t begin, std::int64_t end) {
        for (auto band = static_cast<int>(begin); band < end; ++band) {
            const int first = 1 + band * kBandRows;
            const int last = std::min(first + kBandRows, height - 1) - 1;
            Rgba* const saved = &scratch[2 * static_cast<std::size_t>(band) * w];
            std::copy_n(&borders[2 * static_cast<std::size_t>(band) * w], w, saved);
            Rgba* above = saved;
            Rgba* current = saved + w;
            for (int y = first; y <= last; ++y) {
                Rgba* row = &At(0, y);
                const Rgba* below = y == last
                                        ? &borders[(2 * static_cast<std::size_t>(band) + 1) * w]
                                        : &At(0, y + 1);
                std::copy_n(row, w, current);
                row[0] = kFrame;
                for (std::size_t x = 1; x + 1 < w; ++x) {
                    row[x] = Rgba{Laplacian<&Rgba::r>(above, current, below, x),
                                  Laplacian<&Rgba::g>(above, current, below, x),
                                  Laplacian<&Rgba::b>(above, current, below, x), 0};
                }
                row[w - 1] = kFrame;
                std::swap(above, current);
            }
        }
    });
    std::fill_n(&At(0, 0), w, kFrame);
    std::fill_n(&At(0, height - 1), w, kFrame);
    return true;
}

}  // namespace bmpfx
