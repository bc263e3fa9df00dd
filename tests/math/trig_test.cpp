// Sin, Cos and Atan2 give the nearest double, where the C library's versions
// of some processors do not, and the same bits on every platform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "math/trig.h"

namespace bmpfx::math {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint64_t BitsOf(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The same bits, NaN included, and the sign of zero.
void ExpectSame(double actual, double expected, const char* what) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
    else
        EXPECT_EQ(BitsOf(actual), BitsOf(expected))
            << what << ": " << std::hexfloat << actual << " for " << expected;
}

// Expected values are the exact ones rounded to the nearest double. The first
// of each group are inputs on which glibc's variants with and without fused
// multiply-add differ from each other.
TEST(Trig, SinAndCosGiveTheNearestDouble) {
    struct Case {
        double x;
        double sin;
        double cos;
    };
    const Case cases[] = {
        {0x1.2d97c3d68405cp+1, 0x1.6a09f20961523p-1, -0x1.6a09dac685c7bp-1},
        {0x1.b433ba57868a7p-3, 0x1.b0e959ab56bbfp-3, 0x1.f46e37e4fe3dbp-1},
        // The double nearest a multiple of pi/2, where glibc's cosine is 8
        // units off.
        {0x1.6ac5b262ca1ffp+849, 1.0, -0x1.14ae72e6ba22fp-61},
        {1e22, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
        {0x1.fffffffffffffp+1023, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},
        {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -1.0},  // pi
        {0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},
        {0x1.921fb54442d19p-1, 0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bccp-1},
        {0x1p-30, 0x1p-30, 1.0},
        {-0.0, -0.0, 1.0},
        {kInf, kNaN, kNaN},
        {kNaN, kNaN, kNaN},
    };
    for (const Case& c : cases) {
        ExpectSame(Sin(c.x), c.sin, "Sin");
        ExpectSame(Sin(-c.x), -c.sin, "Sin of the negative");
        ExpectSame(Cos(c.x), c.cos, "Cos");
        ExpectSame(Cos(-c.x), c.cos, "Cos of the negative");
    }
}

TEST(Trig, Atan2GivesTheNearestDoubleAndTheCLibrarysSpecialValues) {
    constexpr double kPi = 0x1.921fb54442d18p+1;
    constexpr double kHalfPi = 0x1.921fb54442d18p+0;
    struct Case {
        double y;
        double x;
        double angle;
    };
    const Case cases[] = {
        {-1017, -387, -0x1.ef354fef607cbp+0},
        {-1006, 324, -0x1.425c2ca78552dp+0},
        {-1006, 881, -0x1.b3fd9b3960db0p-1},
        {-996, -483, -0x1.02db7d8ec570ap+1},
        {1, 1, 0x1.921fb54442d18p-1},
        {5e-310, 7e-310, 0x1.3d91573350661p-1},  // subnormal sides
        {1e-300, 1e300, 0.0},                    // underflows
        {3e300, -1e-300, kHalfPi},
        {0.0, 5, 0.0},
        {-0.0, 5, -0.0},
        {0.0, -0.0, kPi},
        {-0.0, -0.0, -kPi},
        {-0.0, 0.0, -0.0},
        {0.0, -5, kPi},
        {7, 0.0, kHalfPi},
        {-7, -0.0, -kHalfPi},
        {kInf, kInf, 0x1.921fb54442d18p-1},
        {kInf, -kInf, 0x1.2d97c7f3321d2p+1},
        {-kInf, 3, -kHalfPi},
        {-3, kInf, -0.0},
        {3, -kInf, kPi},
        {kNaN, 1, kNaN},
        {1, kNaN, kNaN},
    };
    for (const Case& c : cases)
        ExpectSame(Atan2(c.y, c.x), c.angle, "Atan2");
}

// FNV-1a over the bits of each result.
class Digest {
  public:
    void Add(double v) {
        const std::uint64_t bits = BitsOf(v);
        for (int i = 0; i < 64; i += 8)
            hash_ = (hash_ ^ ((bits >> i) & 0xFF)) * 0x100000001B3u;
    }
    std::uint64_t Value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

// The arguments the effects use: the polar mapping's integer offsets, the
// sine wave's phases and the angles of turns in tenths of a degree. The
// digests are the same on every platform the suite runs on.
TEST(Trig, SameBitsOnEveryPlatform) {
    Digest atan2;
    for (int v = -300; v <= 300; ++v)
        for (int i = -300; i <= 300; ++i)
            atan2.Add(Atan2(v, i));
    Digest sin;
    for (int w = 1; w <= 300; ++w)
        for (int j = 0; j < w; ++j)
            sin.Add(Sin((2.0 * j * 3.141592) / w));
    Digest turns;
    for (int tenths = -36000; tenths <= 36000; ++tenths) {
        const double theta = (tenths / 10.0) * 0.01745328888888889;
        turns.Add(Cos(theta));
        turns.Add(Sin(theta));
    }
    EXPECT_EQ(atan2.Value(), 0xAE21E798A35ADCDDu);
    EXPECT_EQ(sin.Value(), 0x482A9138D8C13651u);
    EXPECT_EQ(turns.Value(), 0x5657DE07FDFA3278u);
}

}  // namespace
}  // namespace bmpfx::math
