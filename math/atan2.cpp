// Atan2: the ratio of the smaller side to the larger, t in [0, 1], is taken to
// double-double precision; atan(t) is the Taylor polynomial around the nearest
// of 65 tabulated centres c = i/64, whose first terms are summed in
// double-double; the quadrant is then restored from pi/2 and pi.
#include <cmath>
#include <limits>

#include "double_double.h"
#include "math/trig.h"
#include "trig_tables.h"

namespace bmpfx::math {
namespace {

using tables::kAtanAround;
using tables::kAtanDegree;
using tables::kAtanIntervals;

constexpr DoubleDouble kHalfPi{tables::kHalfPiHi, tables::kHalfPiLo};
constexpr DoubleDouble kPi{tables::kPiHi, tables::kPiLo};
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kThreeQuarterPi = 0x1.2d97c7f3321d2p+1;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Below this, atan t rounds to t: t^2/3 is under half a unit in the last place.
constexpr double kTiny = 0x1p-27;

// atan(num / den) for 0 <= num <= den, den > 0, both finite, as hi + lo
// (lo within a few units of hi's last place).
DoubleDouble AtanOfRatio(double num, double den) {
    const double ratio = num / den;
    if (ratio < kTiny) return {ratio, 0.0};
    // The exact products below need factors away from the ends of the range;
    // scaling both sides by a power of two leaves the ratio as it is.
    if (den > 0x1p500 || num < 0x1p-500) {
        int exponent = 0;
        std::frexp(den, &exponent);
        num = std::ldexp(num, -exponent);
        den = std::ldexp(den, -exponent);
    }
    // t = ratio + rest: the remainder num - ratio * den is exact, and
    // dividing it by den to half a unit is plenty, so the reciprocal does.
    const double inverse = 1.0 / den;
    const DoubleDouble product = TwoProduct(ratio, den);
    const double rest = ((num - product.hi) - product.lo) * inverse;

    // The nearest centre, from the exact product with 2 * kAtanIntervals.
    const int i = (static_cast<int>(ratio * (2 * kAtanIntervals)) + 1) / 2;
    const double* around = kAtanAround[i];
    // d = t - c = dh + rest; ratio - c is exact, since c is within a factor
    // of two of it (or 0).
    const double dh = ratio - static_cast<double>(i) / kAtanIntervals;
    // Terms of degree 2 and up are small enough for double arithmetic,
    // summed in pairs to shorten the chain of dependent operations.
    static_assert(kAtanDegree == 10);
    const double* a = around + 4 - 2;  // a[k]: the coefficient of degree k
    const double d2 = dh * dh;
    const double d4 = d2 * d2;
    const double tail = d2 * (((a[2] + a[3] * dh) + d2 * (a[4] + a[5] * dh)) +
                              d4 * ((a[6] + a[7] * dh) + d2 * (a[8] + a[9] * dh) + d4 * a[10]));
    // atan(c) + (1/(1+c^2)) d + tail: the first two terms exact to
    // double-double (atan(c) is at least twice the linear term, or 0); the
    // tail, taken at dh, is corrected to first order for rest.
    const DoubleDouble linear = TwoProduct(around[2], dh);
    const DoubleDouble sum = FastTwoSum(around[0], linear.hi);
    const double linearLow = (around[2] + 2.0 * a[2] * dh) * rest + around[3] * dh;
    return {sum.hi, sum.lo + (((around[1] + linear.lo) + linearLow) + tail)};
}

// Atan2 where x or y is zero, infinite or NaN.
double SpecialAtan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool left = std::signbit(x);
    double angle = tables::kHalfPiHi;
    if (y == 0.0)
        angle = left ? tables::kPiHi : 0.0;
    else if (std::isinf(x) && std::isinf(y))
        angle = left ? kThreeQuarterPi : kQuarterPi;
    else if (std::isinf(x))
        angle = left ? tables::kPiHi : 0.0;
    return std::signbit(y) ? -angle : angle;
}

}  // namespace

double Atan2(double y, double x) {
    const double ay = std::fabs(y);
    const double ax = std::fabs(x);
    // Comparisons with NaN are false.
    if (!(ax > 0.0 && ay > 0.0 && ax < kInfinity && ay < kInfinity)) return SpecialAtan2(y, x);
    const bool steep = ay > ax;
    const DoubleDouble a = steep ? AtanOfRatio(ax, ay) : AtanOfRatio(ay, ax);
    // The angle is a, or pi/2 - a, pi/2 + a or pi - a; pi/2 is larger than
    // a, which keeps the sum exact.
    double angle = 0.0;
    if (!steep && !std::signbit(x)) {
        angle = a.hi + a.lo;
    } else {
        const bool add = steep && std::signbit(x);
        const DoubleDouble base = steep ? kHalfPi : kPi;
        const double sign = add ? 1.0 : -1.0;
        const DoubleDouble sum = FastTwoSum(base.hi, sign * a.hi);
        angle = sum.hi + (sum.lo + (base.lo + sign * a.lo));
    }
    return std::signbit(y) ? -angle : angle;
}

}  // namespace bmpfx::math
