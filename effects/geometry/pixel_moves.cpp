#include "geometry/pixel_moves.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "canvas/out_of_memory.h"
#include "parallel/for_each_range.h"

namespace bmpfx {
namespace {

// A quarter turn reads the source down its columns. Moved in square tiles,
// the rows of a tile on either side stay in the cache until the tile is done,
// instead of one cache line being fetched for every pixel.
constexpr int kTile = 64;

void MoveRows(const Rgba* source, Canvas& result, const PixelMove& move, int begin, int end) {
    const int width = result.width;
    for (int y = begin; y < end; ++y) {
        const Rgba* from = source + move.origin + y * move.stepY;
        Rgba* out = &result.At(0, y);
        if (move.stepX == 1) {
            std::memcpy(out, from, static_cast<std::size_t>(width) * sizeof(Rgba));
        } else {
            std::reverse_copy(from - (width - 1), from + 1, out);
        }
    }
}

void MoveTiles(const Rgba* source, Canvas& result, const PixelMove& move, int begin, int end) {
    const int width = result.width;
    for (int y0 = begin; y0 < end; y0 += kTile) {
        const int y1 = std::min(end, y0 + kTile);
        for (int x0 = 0; x0 < width; x0 += kTile) {
            const int x1 = std::min(width, x0 + kTile);
            for (int y = y0; y < y1; ++y) {
                const Rgba* from = source + move.origin + y * move.stepY;
                Rgba* out = &result.At(0, y);
                for (int x = x0; x < x1; ++x)
                    out[x] = from[x * move.stepX];
            }
        }
    }
}

}  // namespace

CanvasResult MovePixels(const Canvas& source, int width, int height, const PixelMove& move) {
    return BuildOrOutOfMemory([&]() -> CanvasResult {
        CanvasResult made = Canvas::Create(width, height);
        if (!made) return made;
        Canvas& result = *made;
        const Rgba* const from = source.pixels.data();
        if (move.stepX == 1 || move.stepX == -1) {
            ForEachRowRange(height, width,
                            [&](int begin, int end) { MoveRows(from, result, move, begin, end); });
            return made;
        }
        // Bands of whole tiles, so that no tile is split between threads.
        const std::int64_t bands = (height + kTile - 1) / kTile;
        ForEachRange(bands, static_cast<std::int64_t>(kTile) * width,
                     [&](std::int64_t first, std::int64_t last) {
                         const int begin = static_cast<int>(first) * kTile;
                         const int end = std::min(height, static_cast<int>(last) * kTile);
                         MoveTiles(from, result, move, begin, end);
                     });
        return made;
    });
}

}  // namespace bmpfx
