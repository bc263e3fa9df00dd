// Canvas::Distort: a sine wave along the columns (mode 0), and a polar mapping
// into a square (mode 1) or into the source's own size (mode 2).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/limits.h>

#include "canvas/out_of_memory.h"
#include "math/trig.h"
#include "parallel/for_each_range.h"
#include "support/checked_size.h"

namespace bmpfx {
namespace {

// Stands where pi would; the results depend on these exact doubles, which are
// not the ones nearest pi and 1/pi.
constexpr double kHalfTurn = 3.141592;
constexpr double kInverseHalfTurn = 0.3183099524062959;

CanvasResult SineWave(const Canvas& source) {
    const int w = source.width;
    const int h = source.height;
    const double amplitude = h / 2;  // the whole half height, rounded down
    // The displacement depends on the column only: computed once per column,
    // the rows can then be scanned in storage order.
    std::vector<double> shift(static_cast<std::size_t>(w));
    for (int j = 0; j < w; ++j) {
        const double phase = (2.0 * j * kHalfTurn) / w;
        shift[static_cast<std::size_t>(j)] = amplitude * math::Sin(phase);
    }
    CanvasResult made = Canvas::Create(w, h);
    if (!made) return made;
    Canvas& result = *made;
    ForEachRowRange(h, w, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            Rgba* row = &result.At(0, k);
            for (int j = 0; j < w; ++j)
                row[j] = source.Sample(j, shift[static_cast<std::size_t>(j)] + k);
        }
    });
    return made;
}

// The polar sample of the offset (i, v) from the centre: the distance picks
// the source row and the direction the source column.
class PolarSampler {
  public:
    explicit PolarSampler(const Canvas& source)
        : source_(source),
          columnCentre_(source.width / 2),
          // Every known mode samples opaque white at or below the bottom row,
          // so such points need no angle.
          whiteFromBottom_(source.sampleMode == Nearest || source.sampleMode == Bilinear ||
                           source.sampleMode == Gaussian) {}

    Rgba operator()(int i, int v) const {
        const double radius = std::sqrt(std::pow(v, 2.0) + std::pow(i, 2.0));
        if (whiteFromBottom_ && !(radius < source_.height)) return kOpaqueWhite;
        const double angle = math::Atan2(v, i);
        const double x = (columnCentre_ * angle) * kInverseHalfTurn + columnCentre_;
        return source_.Sample(x, radius);
    }

  private:
    const Canvas& source_;
    const double columnCentre_;
    const bool whiteFromBottom_;
};

CanvasResult PolarSquare(const Canvas& source) {
    const int h = source.height;
    // A tall image's square can exceed what a canvas holds: refused before
    // its side is taken as an int.
    const std::int64_t side = 2 * std::int64_t{h} + 1;
    if (!CheckedProduct(side, side, kMaxCanvasPixels)) return CanvasError::kTooLarge;
    CanvasResult made = Canvas::Create(static_cast<int>(side), static_cast<int>(side));
    if (!made) return made;
    Canvas& result = *made;
    const PolarSampler sample(source);
    // Each output pixel receives exactly one sample, so rows go first.
    ForEachRowRange(side, side, [&](int begin, int end) {
        for (int v = begin - h; v < end - h; ++v) {
            Rgba* row = &result.At(0, v + h);
            for (int i = -h; i <= h; ++i)
                row[i + h] = sample(i, v);
        }
    });
    return made;
}

CanvasResult PolarInPlace(const Canvas& source) {
    const int w = source.width;
    const int h = source.height;
    CanvasResult made = Canvas::Create(w, h);
    if (!made) return made;
    Canvas& result = *made;
    const PolarSampler sample(source);
    // The samples of the offsets (i, v), taken columns outermost, land at
    // (v + h) * w + (i + h) of the pixel array; those past its end are lost.
    // On a source narrower than 2h + 1 several land on the same place, and the
    // last of them in that order stays: of the offsets (col + k * w - h,
    // row - k - h) that land on (col, row), the one with the largest k. So each
    // place is sampled once, from the offset that would have stayed, and the
    // columns right of 2h, which no offset reaches, stay blank.
    const int reached = static_cast<int>(std::min<std::int64_t>(w, 2 * std::int64_t{h} + 1));
    ForEachRowRange(h, reached, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            Rgba* out = &result.At(0, row);
            for (int col = 0; col < reached; ++col) {
                const std::int64_t k = std::min<std::int64_t>((2 * std::int64_t{h} - col) / w, row);
                out[col] = sample(static_cast<int>(col + k * w - h), static_cast<int>(row - k - h));
            }
        }
    });
    return made;
}

}  // namespace

CanvasResult Canvas::Distort(int mode) const {
    return BuildOrOutOfMemory([&]() -> CanvasResult {
        switch (mode) {
            case 0:
                return SineWave(*this);
            case 1:
                return PolarSquare(*this);
            case 2:
                return PolarInPlace(*this);
            default:
                return CanvasError::kUnknownMode;
        }
    });
}

std::optional<CanvasSize> Canvas::DistortedSize(int mode) const {
    switch (mode) {
        case 0:
        case 2:
            return CanvasSize{width, height};
        case 1:
            return CanvasSize{2 * std::int64_t{height} + 1, 2 * std::int64_t{height} + 1};
        default:
            return std::nullopt;
    }
}

}  // namespace bmpfx
