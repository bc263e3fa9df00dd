// Canvas::Rotate: turns a canvas about its top-left pixel and trims the result.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "bitmap/truncate.h"
#include "canvas/canvas.h"
#include "parallel/for_each_range.h"

namespace bmpfx {
namespace {

// The double nearest to 3.141592 / 180, not to the exact pi / 180: 90 degrees
// falls about 3.27e-7 radians short of a quarter turn, and results depend on it.
constexpr double kRadiansPerDegree = 0.01745328888888889;

// Rows [top, bottom] and columns [left, right] of offsets from the square's centre.
struct OffsetBox {
    int left;
    int right;
    int top;
    int bottom;
};

// The offsets (i, t) whose sample point can fall inside the source: the source
// rectangle turned back, widened by two pixels, which dwarfs the rounding of
// the per-pixel products (under 1e-6 for any int size), and cut to the square.
// Every offset outside it samples as opaque white, which the trim removes, so
// leaving it out changes no byte of the result.
OffsetBox ReachableOffsets(int width, int height, double c, double s, int radius) {
    double iMin = 0.0;
    double iMax = 0.0;
    double tMin = 0.0;
    double tMax = 0.0;
    for (const double x : {0.0, static_cast<double>(width)}) {
        for (const double y : {0.0, static_cast<double>(height)}) {
            const double i = x * c + y * s;
            const double t = y * c - x * s;
            iMin = std::min(iMin, i);
            iMax = std::max(iMax, i);
            tMin = std::min(tMin, t);
            tMax = std::max(tMax, t);
        }
    }
    const double r = radius;
    const auto low = [r](double v) { return static_cast<int>(std::max(-r, std::floor(v) - 2.0)); };
    const auto high = [r](double v) { return static_cast<int>(std::min(r, std::ceil(v) + 2.0)); };
    return OffsetBox{low(iMin), high(iMax), low(tMin), high(tMax)};
}

}  // namespace

// The square has side 2R + 1 with R the source's diagonal rounded down, and the
// source's pixel (0, 0) at its centre. Each sample point is computed from the
// offsets directly, never accumulated from its neighbour, so every pixel sees
// the same two roundings; the products of a column or a row are computed once.
Canvas Canvas::Rotate(double degrees) const {
    return RotateUntrimmed(degrees).Trim();
}

Canvas Canvas::RotateUntrimmed(double degrees) const {
    const double theta = degrees * kRadiansPerDegree;
    const int radius = TruncateToInt(std::sqrt(std::pow(static_cast<double>(height), 2.0) +
                                               std::pow(static_cast<double>(width), 2.0)));
    const double c = std::cos(theta);
    const double s = std::sin(theta);

    // In the three sampling modes every point outside the source is opaque
    // white, so only the reachable offsets need building; any other mode is
    // black everywhere and needs the whole square.
    OffsetBox box{-radius, radius, -radius, radius};
    const bool whiteOutside =
        sampleMode == Nearest || sampleMode == Bilinear || sampleMode == Gaussian;
    if (whiteOutside) {
        // A turn by a non-number samples at no point inside: nothing but
        // background, and the trim of that asks for an empty canvas, which ends
        // the process as the canvas's construction does.
        if (!std::isfinite(c) || !std::isfinite(s)) {
            Canvas background(1, 1);
            background.At(0, 0) = kOpaqueWhite;
            return background;
        }
        box = ReachableOffsets(width, height, c, s, radius);
    }

    const int boxWidth = box.right - box.left + 1;
    const int boxHeight = box.bottom - box.top + 1;
    Canvas square(boxWidth, boxHeight);

    std::vector<double> columnCos(static_cast<std::size_t>(boxWidth));
    std::vector<double> columnSin(static_cast<std::size_t>(boxWidth));
    for (int k = 0; k < boxWidth; ++k) {
        const double i = static_cast<double>(box.left + k);
        columnCos[static_cast<std::size_t>(k)] = i * c;
        columnSin[static_cast<std::size_t>(k)] = i * s;
    }

    const bool nearest = sampleMode == Nearest;
    ForEachRowRange(boxHeight, boxWidth, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            const double t = static_cast<double>(box.top + row);
            const double tSin = t * s;
            const double tCos = t * c;
            Rgba* out = &square.At(0, row);
            for (std::size_t k = 0; k < columnCos.size(); ++k) {
                const double xs = columnCos[k] - tSin;
                const double ys = tCos + columnSin[k];
                if (!nearest) {
                    out[k] = Sample(xs, ys);
                } else if (xs >= 0.0 && ys >= 0.0 && xs < width && ys < height) {
                    out[k] = At(static_cast<int>(xs), static_cast<int>(ys));
                } else {
                    out[k] = kOpaqueWhite;
                }
            }
        }
    });
    return square;
}

}  // namespace bmpfx
