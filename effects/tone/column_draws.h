// The random colours of the noise effects, drawn column by column (each
// column top to bottom) as their results require, a strip of columns at a
// time, so the pixels can then be visited in storage order. Private to the
// effects.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <bmpfx/canvas/canvas.h>

namespace bmpfx {

// The draws of columns [first, first + columns), all of every column's rows.
struct ColumnStrip {
    int first = 0;
    int columns = 0;
    int height = 0;
    const Rgba* draws = nullptr;

    // The colour drawn for pixel (first + i, y).
    Rgba Draw(int i, int y) const {
        return draws[static_cast<std::size_t>(i) * static_cast<std::size_t>(height) +
                     static_cast<std::size_t>(y)];
    }
};

// Calls apply(strip) for consecutive strips covering the canvas's columns from
// the left; each strip's draws, four rand() calls a pixel as RandomColor makes
// them, are complete before it is applied, and no draw is made beyond the
// canvas.
template <typename Apply>
void ForEachColumnStrip(const Canvas& canvas, Apply apply);

// Draws RandomColor() for `count` pixels into `out`, in order.
void DrawColors(Rgba* out, std::size_t count);

// A strip holds about this many pixels: small enough to stay in the cache.
inline constexpr std::size_t kStripPixels = std::size_t{1} << 16;

template <typename Apply>
void ForEachColumnStrip(const Canvas& canvas, Apply apply) {
    if (canvas.width < 1 || canvas.height < 1) return;
    const auto height = static_cast<std::size_t>(canvas.height);
    const int columns = static_cast<int>(std::max<std::size_t>(
        1, std::min<std::size_t>(kStripPixels / height, static_cast<std::size_t>(canvas.width))));
    std::vector<Rgba> draws(static_cast<std::size_t>(columns) * height);
    for (int first = 0; first < canvas.width; first += columns) {
        const int count = std::min(columns, canvas.width - first);
        DrawColors(draws.data(), static_cast<std::size_t>(count) * height);
        apply(ColumnStrip{first, count, canvas.height, draws.data()});
    }
}

}  // namespace bmpfx
