// Floyd-Steinberg error diffusion: each pixel is reduced to n bits and its
// error is passed on to the neighbours the scan has not reached yet.
#include <algorithm>
#include <array>
#include <cstdint>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "parallel/wavefront.h"

namespace bmpfx {
namespace {

struct ChannelErrors {
    int r;
    int g;
    int b;
};

void AddShare(Rgba& neighbour, const ChannelErrors& error, const ChannelTable& share) {
    neighbour.r = static_cast<std::uint8_t>(std::min(neighbour.r + share[error.r], 255));
    neighbour.g = static_cast<std::uint8_t>(std::min(neighbour.g + share[error.g], 255));
    neighbour.b = static_cast<std::uint8_t>(std::min(neighbour.b + share[error.b], 255));
}

}  // namespace

void Canvas::FloydSteinbergDither(int bits) {
    const ChannelTable level = QuantizeLevels(bits);
    // Each share is rounded on its own, so the four need not add up to the error.
    const ChannelTable right = ScaleTable(0.4375);       // 7/16
    const ChannelTable belowLeft = ScaleTable(0.1875);   // 3/16
    const ChannelTable below = ScaleTable(0.3125);       // 5/16
    const ChannelTable belowRight = ScaleTable(0.0625);  // 1/16

    // The carried error lives in the pixels themselves, so the scan order (rows
    // top to bottom, each left to right) is part of the result. A pixel's
    // error reaches one column either way into the next row, so neighbouring
    // rows can run at once a few pixels apart with the same result.
    ForEachLineInWave(height, width, 2, [&](int y, int from, int to) {
        const bool hasBelow = y + 1 < height;
        for (int x = from; x < to; ++x) {
            Rgba& p = At(x, y);
            const Rgba q{level[p.r], level[p.g], level[p.b], 255};
            // A level above the input is dropped, not carried as a negative
            // error. The alpha error is always 0 (q is opaque), so neighbours
            // keep their alpha until they are visited themselves.
            const ChannelErrors error{std::max(p.r - q.r, 0), std::max(p.g - q.g, 0),
                                      std::max(p.b - q.b, 0)};
            p = q;
            if ((error.r | error.g | error.b) == 0) continue;
            const bool hasRight = x + 1 < width;
            if (hasRight) AddShare(At(x + 1, y), error, right);
            if (hasBelow) {
                if (x > 0) AddShare(At(x - 1, y + 1), error, belowLeft);
                AddShare(At(x, y + 1), error, below);
                if (hasRight) AddShare(At(x + 1, y + 1), error, belowRight);
            }
        }
    });
}

}  // namespace bmpfx
