// Sin and Cos: the argument is reduced by pi/2 with integer arithmetic on the
// bits of 2/pi, then the Taylor series of the reduced angle is summed in
// double-double arithmetic.
#include <cmath>
#include <cstdint>

#include "double_double.h"
#include "math/trig.h"
#include "trig_tables.h"

namespace bmpfx::math {
namespace {

using tables::kInverseFactorial;
using tables::kTwoOverPi;

constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
// Below this, sin x rounds to x and cos x to 1: x^2/6 and x^2/2 are under half
// a unit in the last place.
constexpr double kTiny = 0x1p-27;
// Terms of the series: the last, (pi/4)^29 / 29!, is below 2^-110.
constexpr int kSeriesTerms = 14;

// 8 words of 2/pi at a time: the product with the 53-bit mantissa then holds
// at least 223 bits below the binary point, of which the closest a double
// comes to a multiple of pi/2 cancels about 62.
constexpr int kWindowWords = 8;
constexpr int kProductWords = kWindowWords + 2;

struct Reduced {
    int quadrant = 0;  // the angle is quadrant * pi/2 + r, modulo 2 pi
    DoubleDouble r;    // -pi/4 <= r <= pi/4
};

bool BitAt(const std::uint32_t* q, int position) {
    if (position < 0 || position >= 32 * kProductWords) return false;
    return ((q[position / 32] >> (position % 32)) & 1u) != 0;
}

// `count` (at most 63) bits of q, starting at bit `position`.
std::uint64_t BitsAt(const std::uint32_t* q, int position, int count) {
    std::uint64_t bits = 0;
    for (int i = count - 1; i >= 0; --i)
        bits = (bits << 1) | (BitAt(q, position + i) ? 1u : 0u);
    return bits;
}

// ax (finite, above pi/4) as a number of quarter turns and what remains.
Reduced ReduceByHalfPi(double ax) {
    int exponent = 0;
    const double fraction = std::frexp(ax, &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int e = exponent - 53;  // ax = mantissa * 2^e
    // Words of 2/pi before `first` add multiples of 4 to ax * 2/pi, which do
    // not change the quadrant.
    const int first = e >= 2 ? (e - 2) / 32 : 0;

    // q = mantissa * (the window of 2/pi as one integer), little-endian words.
    std::uint32_t q[kProductWords] = {};
    const std::uint64_t halves[2] = {mantissa & 0xFFFFFFFFu, mantissa >> 32};
    for (int half = 0; half < 2; ++half) {
        std::uint64_t carry = 0;
        for (int t = 0; t < kWindowWords; ++t) {
            const std::uint64_t word = kTwoOverPi[first + kWindowWords - 1 - t];
            const std::uint64_t p = word * halves[half] + q[t + half] + carry;
            q[t + half] = static_cast<std::uint32_t>(p);
            carry = p >> 32;
        }
        q[kWindowWords + half] = static_cast<std::uint32_t>(carry);
    }
    // q * 2^-point is ax * 2/pi, less a multiple of 4.
    const int point = 32 * (first + kWindowWords) - e;

    Reduced reduced;
    reduced.quadrant = static_cast<int>(BitsAt(q, point, 2));
    const bool roundedUp = BitAt(q, point - 1);
    if (roundedUp) {
        // The nearest quarter turn is the next one, and r is negative: its
        // size is 1 - the fraction, which negating all of q leaves below the
        // point.
        reduced.quadrant = (reduced.quadrant + 1) & 3;
        std::uint64_t carry = 1;
        for (std::uint32_t& word : q) {
            const std::uint64_t v = std::uint64_t{~word} + carry;
            word = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
    }
    int top = point - 1;
    while (top >= 0 && !BitAt(q, top))
        --top;
    if (top < 0) return reduced;
    // The fraction's first 106 bits as hi + lo, in quarter turns.
    const DoubleDouble quarterTurns{
        std::ldexp(static_cast<double>(BitsAt(q, top - 52, 53)), top - 52 - point),
        std::ldexp(static_cast<double>(BitsAt(q, top - 105, 53)), top - 105 - point)};
    const DoubleDouble r = Multiply(quarterTurns, {tables::kHalfPiHi, tables::kHalfPiLo});
    reduced.r = roundedUp ? Negate(r) : r;
    return reduced;
}

Reduced Reduce(double ax) {
    if (ax <= kQuarterPi) return {0, {ax, 0.0}};
    return ReduceByHalfPi(ax);
}

// The sum of (-1)^k r^(2k + odd) / (2k + odd)! over the series' terms.
DoubleDouble Series(DoubleDouble r, int odd) {
    const DoubleDouble r2 = Multiply(r, r);
    DoubleDouble sum;
    for (int k = kSeriesTerms; k >= 0; --k) {
        const double* c = kInverseFactorial[2 * k + odd];
        const DoubleDouble term =
            k % 2 == 0 ? DoubleDouble{c[0], c[1]} : DoubleDouble{-c[0], -c[1]};
        sum = Add(Multiply(sum, r2), term);
    }
    return odd == 1 ? Multiply(sum, r) : sum;
}

DoubleDouble SinOf(DoubleDouble r) {
    return Series(r, 1);
}
DoubleDouble CosOf(DoubleDouble r) {
    return Series(r, 0);
}

}  // namespace

double Sin(double x) {
    if (!std::isfinite(x)) return x - x;  // NaN, for infinities too
    const double ax = std::fabs(x);
    if (ax < kTiny) return x;
    const Reduced reduced = Reduce(ax);
    DoubleDouble v;
    switch (reduced.quadrant) {
        case 0:
            v = SinOf(reduced.r);
            break;
        case 1:
            v = CosOf(reduced.r);
            break;
        case 2:
            v = Negate(SinOf(reduced.r));
            break;
        default:
            v = Negate(CosOf(reduced.r));
            break;
    }
    const double result = Round(v);
    return x < 0 ? -result : result;
}

double Cos(double x) {
    if (!std::isfinite(x)) return x - x;
    const double ax = std::fabs(x);
    if (ax < kTiny) return 1.0;
    const Reduced reduced = Reduce(ax);
    switch (reduced.quadrant) {
        case 0:
            return Round(CosOf(reduced.r));
        case 1:
            return Round(Negate(SinOf(reduced.r)));
        case 2:
            return Round(Negate(CosOf(reduced.r)));
        default:
            return Round(SinOf(reduced.r));
    }
}

}  // namespace bmpfx::math
