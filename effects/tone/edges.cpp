// Eight-neighbour Laplacian edge detection.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "canvas/canvas.h"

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

void Canvas::DetectEdges() {
    // The one-pixel frame becomes black, and every alpha 0.
    constexpr Rgba kFrame{0, 0, 0, 0};
    if (width < 3 || height < 3) {
        std::fill(pixels.begin(), pixels.end(), kFrame);
        return;
    }

    // Every result reads unfiltered values only. Rows are rewritten top to
    // bottom, so the only unfiltered values that would be lost are those of the
    // row above and of the row being rewritten: those two rows are kept aside.
    const auto w = static_cast<std::size_t>(width);
    std::vector<Rgba> saved(2 * w);
    Rgba* above = saved.data();
    Rgba* current = saved.data() + w;

    std::copy_n(&At(0, 0), w, above);
    std::fill_n(&At(0, 0), w, kFrame);
    for (int y = 1; y + 1 < height; ++y) {
        Rgba* row = &At(0, y);
        const Rgba* below = &At(0, y + 1);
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
    std::fill_n(&At(0, height - 1), w, kFrame);
}

}  // namespace bmpfx
