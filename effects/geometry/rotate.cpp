// Canvas::Rotate: turns a canvas about its top-left pixel and trims the result.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "canvas/out_of_memory.h"
#include "effects/geometry/planned_turn.h"
#include "math/trig.h"
#include "parallel/for_each_range.h"
#include "support/truncate.h"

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

// The turn of a canvas: the sample at each offset of a box, computed from the
// offsets directly, never accumulated from its neighbour, so every pixel sees
// the same two roundings; the products of a column or a row are computed once.
class TurnSampler {
  public:
    TurnSampler(const Canvas& source, double c, double s, const OffsetBox& box)
        : source_(source),
          c_(c),
          s_(s),
          top_(box.top),
          nearest_(source.sampleMode == Nearest),
          columnCos_(static_cast<std::size_t>(box.right - box.left + 1)),
          columnSin_(columnCos_.size()) {
        for (std::size_t k = 0; k < columnCos_.size(); ++k) {
            const double i = static_cast<double>(box.left + static_cast<int>(k));
            columnCos_[k] = i * c;
            columnSin_[k] = i * s;
        }
    }

    int Columns() const { return static_cast<int>(columnCos_.size()); }

    // The sample point of column k of box row `row`.
    struct Point {
        double x;
        double y;
    };
    Point At(int k, double tSin, double tCos) const {
        return {columnCos_[static_cast<std::size_t>(k)] - tSin,
                tCos + columnSin_[static_cast<std::size_t>(k)]};
    }
    bool Inside(Point p) const {
        return p.x >= 0.0 && p.y >= 0.0 && p.x < source_.width && p.y < source_.height;
    }
    Rgba Sample(Point p) const {
        if (!nearest_) return source_.Sample(p.x, p.y);
        if (Inside(p)) return source_.At(static_cast<int>(p.x), static_cast<int>(p.y));
        return kOpaqueWhite;
    }

    // Columns [begin, end) of box row `row` into out.
    void Row(int row, int begin, int end, Rgba* out) const {
        const double t = static_cast<double>(top_ + row);
        const double tSin = t * s_;
        const double tCos = t * c_;
        for (int k = begin; k < end; ++k)
            out[k - begin] = Sample(At(k, tSin, tCos));
    }

    // The columns of box row `row` whose samples are not opaque white, as
    // [first, last], or first > last when there are none. Only points inside
    // the source can be other than white (the sampling mode gives white
    // outside), and each coordinate moves one way along a row, since every
    // rounding step keeps the order of its inputs: the points inside are one
    // run of columns, found by halving, and only its ends are sampled.
    std::pair<int, int> ContentSpan(int row) const {
        const double t = static_cast<double>(top_ + row);
        const double tSin = t * s_;
        const double tCos = t * c_;
        int first = 0;
        int last = Columns() - 1;
        // Each of the four bounds holds on a prefix or a suffix of the row.
        const auto narrow = [&](auto holds) {
            if (first > last) return;
            const bool atFirst = holds(At(first, tSin, tCos));
            const bool atLast = holds(At(last, tSin, tCos));
            if (atFirst && atLast) return;
            if (!atFirst && !atLast) {
                first = 1;
                last = 0;
                return;
            }
            // Halve between a column where the bound holds and one where it fails.
            int good = atFirst ? first : last;
            int bad = atFirst ? last : first;
            while (std::abs(good - bad) > 1) {
                const int mid = good + (bad - good) / 2;
                (holds(At(mid, tSin, tCos)) ? good : bad) = mid;
            }
            (atFirst ? last : first) = good;
        };
        const double w = source_.width;
        const double h = source_.height;
        narrow([](Point p) { return p.x >= 0.0; });
        narrow([](Point p) { return p.y >= 0.0; });
        narrow([w](Point p) { return p.x < w; });
        narrow([h](Point p) { return p.y < h; });
        while (first <= last && Sample(At(first, tSin, tCos)) == kOpaqueWhite)
            ++first;
        while (first <= last && Sample(At(last, tSin, tCos)) == kOpaqueWhite)
            --last;
        return {first, last};
    }

  private:
    const Canvas& source_;
    const double c_;
    const double s_;
    const int top_;
    const bool nearest_;
    std::vector<double> columnCos_;
    std::vector<double> columnSin_;
};

namespace {

// The cosine and sine of an angle, and the radius of the square it is drawn into.
struct RotationAngle {
    double c;
    double s;
    int radius;
};

RotationAngle TurnOf(const Canvas& canvas, double degrees) {
    const double theta = degrees * kRadiansPerDegree;
    const int radius = TruncateToInt(std::sqrt(std::pow(static_cast<double>(canvas.height), 2.0) +
                                               std::pow(static_cast<double>(canvas.width), 2.0)));
    return RotationAngle{math::Cos(theta), math::Sin(theta), radius};
}

bool WhiteOutside(const Canvas& canvas) {
    return canvas.sampleMode == Nearest || canvas.sampleMode == Bilinear ||
           canvas.sampleMode == Gaussian;
}

// The box of offsets the trim keeps where the sampling mode gives white
// outside the source, found from the ends of each row's content; no pixel
// outside it is computed. Nothing when no sample is other than opaque white.
std::optional<OffsetBox> TrimmedBox(const Canvas& source, const RotationAngle& turn) {
    const OffsetBox reach =
        ReachableOffsets(source.width, source.height, turn.c, turn.s, turn.radius);
    const TurnSampler reachable(source, turn.c, turn.s, reach);
    const int rows = reach.bottom - reach.top + 1;
    std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(rows));
    // Each row costs a few dozen samples at most.
    ForEachRowRange(rows, 64, [&](int begin, int end) {
        for (int row = begin; row < end; ++row)
            spans[static_cast<std::size_t>(row)] = reachable.ContentSpan(row);
    });
    int top = rows;
    int bottom = -1;
    int left = reachable.Columns();
    int right = -1;
    for (int row = 0; row < rows; ++row) {
        const auto [first, last] = spans[static_cast<std::size_t>(row)];
        if (first > last) continue;
        top = std::min(top, row);
        bottom = row;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0) return std::nullopt;
    return OffsetBox{reach.left + left, reach.left + right, reach.top + top, reach.top + bottom};
}

}  // namespace

// The square has side 2R + 1 with R the source's diagonal rounded down, and the
// source's pixel (0, 0) at its centre; the result is that square trimmed of its
// opaque white. A result of nothing but background has no content to keep.
CanvasResult Canvas::Rotate(double degrees) const {
    return BuildOrOutOfMemory([&]() -> CanvasResult {
        const std::optional<PlannedTurn> plan = PlannedTurn::Plan(*this, degrees);
        if (plan) {
            if (const auto error = plan->Error()) return *error;
            return plan->Build();
        }
        const CanvasResult square = RotateUntrimmed(degrees);
        if (!square) return square.error();
        return square->Trim();
    });
}

std::optional<PlannedTurn> PlannedTurn::Plan(const Canvas& source, double degrees) {
    const RotationAngle turn = TurnOf(source, degrees);
    if (!WhiteOutside(source) || !std::isfinite(turn.c) || !std::isfinite(turn.s)) {
        return std::nullopt;
    }
    PlannedTurn plan;
    try {
        const std::optional<OffsetBox> kept = TrimmedBox(source, turn);
        if (!kept) {
            plan.error_ = CanvasError::kNoContent;
            return plan;
        }
        plan.sampler_ = std::make_unique<TurnSampler>(source, turn.c, turn.s, *kept);
        plan.width_ = kept->right - kept->left + 1;
        plan.height_ = kept->bottom - kept->top + 1;
    } catch (const std::exception&) {
        plan.error_ = CanvasError::kOutOfMemory;
    }
    return plan;
}

PlannedTurn::PlannedTurn(PlannedTurn&&) noexcept = default;
PlannedTurn& PlannedTurn::operator=(PlannedTurn&&) noexcept = default;
PlannedTurn::~PlannedTurn() = default;

void PlannedTurn::Row(int y, int begin, int end, Rgba* out) const {
    sampler_->Row(y, begin, end, out);
}

bool PlannedTurn::Save(const char* path, int depth) const {
    return !error_ && SaveRows(*this, path, depth);
}

CanvasSize Canvas::RotatedBound() const {
    const std::int64_t side = 2 * std::int64_t{TurnOf(*this, 0.0).radius} + 1;
    return CanvasSize{side, side};
}

CanvasResult Canvas::RotateUntrimmed(double degrees) const {
    return BuildOrOutOfMemory([&] { return BuildRotateUntrimmed(degrees); });
}

CanvasResult Canvas::BuildRotateUntrimmed(double degrees) const {
    const RotationAngle turn = TurnOf(*this, degrees);
    // In the three sampling modes every point outside the source is opaque
    // white, so only the reachable offsets need building; any other mode is
    // black everywhere and needs the whole square.
    OffsetBox box{-turn.radius, turn.radius, -turn.radius, turn.radius};
    if (WhiteOutside(*this)) {
        // A turn by a non-number samples at no point inside: nothing but
        // background, which has no content to trim.
        if (!std::isfinite(turn.c) || !std::isfinite(turn.s)) {
            CanvasResult background = Create(1, 1);
            if (background) background->At(0, 0) = kOpaqueWhite;
            return background;
        }
        box = ReachableOffsets(width, height, turn.c, turn.s, turn.radius);
    }
    const TurnSampler sampler(*this, turn.c, turn.s, box);
    CanvasResult made = Create(sampler.Columns(), box.bottom - box.top + 1);
    if (!made) return made;
    Canvas& square = *made;
    ForEachRowRange(square.height, square.width, [&](int begin, int end) {
        for (int row = begin; row < end; ++row)
            sampler.Row(row, 0, square.width, &square.At(0, row));
    });
    return made;
}

}  // namespace bmpfx
