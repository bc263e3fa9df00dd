// The random colours of the noise effects, drawn column by column (each
// column top to bottom) as their results require, a strip of columns at a
// time, so the pixels can then be visited in storage order. Private to the
// effects.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>

#include <bmpfx/canvas/canvas.h>

namespace bmpfx {

// The draws of rows [firstRow, firstRow + rows) of columns
// [first, first + columns). A strip of several columns holds every row of
// them; only a single column is ever cut into row segments.
struct ColumnStrip {
    int first = 0;
    int columns = 0;
    int firstRow = 0;
    int rows = 0;
    const Rgba* draws = nullptr;

    // The colour drawn for pixel (first + i, y).
    Rgba Draw(int i, int y) const {
        return draws[static_cast<std::size_t>(i) * static_cast<std::size_t>(rows) +
                     static_cast<std::size_t>(y - firstRow)];
    }
};

// Calls apply(strip) for consecutive strips covering the canvas's columns from
// the left; each strip's draws, four rand() calls a pixel as RandomColor makes
// them, are complete before it is applied, and no draw is made beyond the
// canvas. Never fails: without memory for a strip of whole columns, each column
// is drawn and applied in segments held on the stack.
template <typename Apply>
void ForEachColumnStrip(const Canvas& canvas, Apply apply);

// Draws RandomColor() for `count` pixels into `out`, in order.
void DrawColors(Rgba* out, std::size_t count);

// A strip holds about this many pixels: small enough to stay in the cache.
inline constexpr std::size_t kStripPixels = std::size_t{1} << 16;
// The segment of a column drawn at a time when the heap has no room for a strip.
inline constexpr int kSegmentPixels = 1024;

template <typename Apply>
void ForEachColumnStrip(const Canvas& canvas, Apply apply) {
    if (canvas.width < 1 || canvas.height < 1) return;
    const auto height = static_cast<std::size_t>(canvas.height);
    const int columns = static_cast<int>(std::max<std::size_t>(
        1, std::min<std::size_t>(kStripPixels / height, static_cast<std::size_t>(canvas.width))));
    const std::unique_ptr<Rgba[]> draws(new (std::nothrow)
                                            Rgba[static_cast<std::size_t>(columns) * height]);
    if (draws) {
        for (int first = 0; first < canvas.width; first += columns) {
            const int count = std::min(columns, canvas.width - first);
            DrawColors(draws.get(), static_cast<std::size_t>(count) * height);
            apply(ColumnStrip{first, count, 0, canvas.height, draws.get()});
        }
        return;
    }
    std::array<Rgba, kSegmentPixels> segment;
    for (int x = 0; x < canvas.width; ++x) {
        for (int y = 0; y < canvas.height; y += kSegmentPixels) {
            const int rows = std::min(kSegmentPixels, canvas.height - y);
            DrawColors(segment.data(), static_cast<std::size_t>(rows));
            apply(ColumnStrip{x, 1, y, rows, segment.data()});
        }
    }
}

}  // namespace bmpfx
