// Floyd-Steinberg error diffusion: each pixel is reduced to n bits and its
// error is passed on to the neighbours the scan has not reached yet.
#include <algorithm>
#include <array>
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/color.h"

namespace bmpfx {
namespace {

using ByteTable = std::array<std::uint8_t, 256>;

ByteTable LevelTable(int bits) {
    ByteTable table{};
    for (int c = 0; c < 256; ++c) {
        const auto v = static_cast<std::uint8_t>(c);
        table[c] = Quantize(Rgba{v, v, v, 255}, bits).r;
    }
    return table;
}

// Each share is rounded on its own, so the four need not add up to the error.
ByteTable ShareTable(double weight) {
    ByteTable table{};
    for (int e = 0; e < 256; ++e)
        table[e] = ScaleChannel(static_cast<std::uint8_t>(e), weight);
    return table;
}

struct ChannelErrors {
    int r;
    int g;
    int b;
};

void AddShare(Rgba& neighbour, const ChannelErrors& error, const ByteTable& share) {
    neighbour.r = static_cast<std::uint8_t>(std::min(neighbour.r + share[error.r], 255));
    neighbour.g = static_cast<std::uint8_t>(std::min(neighbour.g + share[error.g], 255));
    neighbour.b = static_cast<std::uint8_t>(std::min(neighbour.b + share[error.b], 255));
}

}  // namespace

void Canvas::FloydSteinbergDither(int bits) {
    const ByteTable level = LevelTable(bits);
    const ByteTable right = ShareTable(0.4375);       // 7/16
    const ByteTable belowLeft = ShareTable(0.1875);   // 3/16
    const ByteTable below = ShareTable(0.3125);       // 5/16
    const ByteTable belowRight = ShareTable(0.0625);  // 1/16

    // The carried error lives in the pixels themselves, so the scan order (rows
    // top to bottom, each left to right) is part of the result.
    for (int y = 0; y < height; ++y) {
        const bool hasBelow = y + 1 < height;
        for (int x = 0; x < width; ++x) {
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
    }
}

}  // namespace bmpfx
