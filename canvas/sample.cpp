// Canvas::Sample: the colour of a canvas at a fractional point.
#include <algorithm>
#include <array>
#include <cmath>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>
#include <bmpfx/canvas/kernels.h>

namespace bmpfx {
namespace {

// Every term is scaled on its own, and a zero weight rounds any channel to 0,
// so a term with a zero weight adds nothing and is skipped.
Rgba SampleBilinear(const Canvas& c, double x, double y) {
    // The point is inside the canvas, so truncation is floor and fits an int.
    const int xi = static_cast<int>(x);
    const int yi = static_cast<int>(y);
    // On the last column (row) the window moves one step back rather than
    // reaching outside; a canvas one pixel wide (high) has nowhere to move it,
    // so both window columns (rows) are that one.
    int x0 = xi;
    int x1 = xi + 1;
    if (x1 == c.width) {
        x0 = std::max(xi - 1, 0);
        x1 = xi;
    }
    int y0 = yi;
    int y1 = yi + 1;
    if (y1 == c.height) {
        y0 = std::max(yi - 1, 0);
        y1 = yi;
    }
    // The fractions are measured from (xi, yi) even when the window has moved.
    const double fx = x - xi;
    const double fy = y - yi;
    const double gx = 1.0 - fx;
    const double gy = 1.0 - fy;

    Rgba sum = ScaleColor(ScaleColor(c.At(x0, y0), gx), gy);
    if (fy != 0.0) sum = AddSaturate(sum, ScaleColor(ScaleColor(c.At(x0, y1), gx), fy));
    if (fx != 0.0) {
        sum = AddSaturate(sum, ScaleColor(ScaleColor(c.At(x1, y0), fx), gy));
        if (fy != 0.0) sum = AddSaturate(sum, ScaleColor(ScaleColor(c.At(x1, y1), fx), fy));
    }
    return sum;
}

// BinomialKernel5 times 256, as whole numbers.
constexpr std::array<int, 25> WholeWeights(const Kernel& kernel) {
    std::array<int, 25> whole{};
    for (std::size_t k = 0; k < whole.size(); ++k)
        whole[k] = static_cast<int>(kernel[k] * 256.0);
    return whole;
}
constexpr bool AllWhole(const Kernel& kernel, const std::array<int, 25>& whole) {
    for (std::size_t k = 0; k < whole.size(); ++k) {
        if (whole[k] / 256.0 != kernel[k] || whole[k] < 0 || whole[k] > 256) return false;
    }
    return true;
}
constexpr std::array<int, 25> kBinomialWeights = WholeWeights(BinomialKernel5);
// The integer form below is exact only for weights k / 256 with k in 0..256.
static_assert(AllWhole(BinomialKernel5, kBinomialWeights));

// Weights that fall outside the canvas are dropped, not made up, so samples
// near the border come out darker. Each term is ScaleColor by k / 256: c * k
// / 256 + 0.5 is exact in double, so its floor is (c * k + 128) >> 8. The
// terms are non-negative, so their saturating sum is the plain sum capped
// once at 255, in any order: the window is read row by row.
Rgba SampleGaussian(const Canvas& c, double x, double y) {
    // The point is inside, so these floors are small and fit an int.
    const int x0 = static_cast<int>(std::floor(x - 2.5));
    const int y0 = static_cast<int>(std::floor(y - 2.5));
    const int iBegin = std::max(x0, 0);
    const int iEnd = std::min(x0 + 5, c.width);
    const int jBegin = std::max(y0, 0);
    const int jEnd = std::min(y0 + 5, c.height);

    int r = 0;
    int g = 0;
    int b = 0;
    for (int j = jBegin; j < jEnd; ++j) {
        const Rgba* row = &c.At(0, j);
        for (int i = iBegin; i < iEnd; ++i) {
            const int k = kBinomialWeights[static_cast<std::size_t>((i - x0) * 5 + (j - y0))];
            r += (row[i].r * k + 128) >> 8;
            g += (row[i].g * k + 128) >> 8;
            b += (row[i].b * k + 128) >> 8;
        }
    }
    // The sum starts from opaque black, so alpha is 255 and stays there.
    return Rgba{static_cast<std::uint8_t>(std::min(r, 255)),
                static_cast<std::uint8_t>(std::min(g, 255)),
                static_cast<std::uint8_t>(std::min(b, 255)), 255};
}

}  // namespace

Rgba Canvas::Sample(double x, double y) const {
    if (sampleMode != Nearest && sampleMode != Bilinear && sampleMode != Gaussian) {
        return kOpaqueBlack;
    }
    // One test serves all three modes: floor(x) < 0 or floor(x) + 1 > width
    // holds exactly when x < 0 or x >= width. Every comparison with a NaN is
    // false, so NaN, infinite and huge coordinates are all outside, and an
    // inside point converts to int without overflow. The Gaussian sum of an
    // outside point starts at opaque white and can only stay there.
    if (!(x >= 0.0 && y >= 0.0 && x < width && y < height)) return kOpaqueWhite;
    switch (sampleMode) {
        case Bilinear:
            return SampleBilinear(*this, x, y);
        case Gaussian:
            return SampleGaussian(*this, x, y);
        default:
            return At(static_cast<int>(x), static_cast<int>(y));
    }
}

}  // namespace bmpfx
