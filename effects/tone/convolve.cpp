// 5 x 5 convolution of single pixels, and the blur and sharpen filters built on
// it. The filters work in place, column by column and each column top to
// bottom, so a window reads the already-filtered values of the pixels before
// it in that order: the scan order is part of the result. Columns run side by
// side on the pool as a wavefront, which keeps that order's result.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>
#include <bmpfx/canvas/kernels.h>

#include "parallel/wavefront.h"

namespace bmpfx {
namespace {

// Kernel entry k lies at column offset k / 5 - 2 and row offset k % 5 - 2.
constexpr int ColumnOffset(int k) {
    return k / 5 - 2;
}
constexpr int RowOffset(int k) {
    return k % 5 - 2;
}

const Kernel* KernelFor(int kernelType) {
    if (kernelType < 2) return nullptr;
    switch (kernelType) {
        case 2:
            return &BoxKernel2;
        case 3:
            return &GaussKernel3;
        case 4:
            return &CentreKernel4;
        default:
            return &BinomialKernel5;
    }
}

// A neighbour outside the canvas is taken from the centre's column (or row) on
// that axis alone: each axis is decided by itself.
int EdgeSource(int centre, int offset, int size) {
    const int at = centre + offset;
    return at >= 0 && at < size ? at : centre;
}

// The terms are non-negative and the alpha sum starts at 255, so capping each
// partial sum at 255 (as adding one term at a time does) gives the same bytes
// as capping the total once, and the alpha is always 255.
Rgba CappedSum(int r, int g, int b) {
    return Rgba{static_cast<std::uint8_t>(std::min(r, 255)),
                static_cast<std::uint8_t>(std::min(g, 255)),
                static_cast<std::uint8_t>(std::min(b, 255)), 255};
}

// The kernel's non-zero entries with each one's rounded term for every channel
// value. A zero weight makes a term of exactly 0, which adds nothing.
struct PreparedKernel {
    struct Tap {
        int dx = 0;
        int dy = 0;
        ChannelTable term{};
    };

    explicit PreparedKernel(const Kernel& kernel) {
        for (int k = 0; k < 25; ++k) {
            const double weight = kernel[static_cast<std::size_t>(k)];
            if (weight == 0.0) continue;
            Tap& tap = taps[static_cast<std::size_t>(count++)];
            tap.dx = ColumnOffset(k);
            tap.dy = RowOffset(k);
            for (int c = 0; c < 256; ++c) {
                tap.term[static_cast<std::size_t>(c)] =
                    ScaleChannel(static_cast<std::uint8_t>(c), weight);
            }
            minDx = std::min(minDx, tap.dx);
            maxDx = std::max(maxDx, tap.dx);
            minDy = std::min(minDy, tap.dy);
            maxDy = std::max(maxDy, tap.dy);
        }
    }

    std::array<Tap, 25> taps{};
    int count = 0;
    // How far the taps reach from the centre; a centre whose taps all land
    // inside the canvas needs no edge rule.
    int minDx = 0;
    int maxDx = 0;
    int minDy = 0;
    int maxDy = 0;
};

class WindowFilter {
  public:
    WindowFilter(Canvas& canvas, const PreparedKernel& kernel) : canvas_(canvas), kernel_(kernel) {
        for (int t = 0; t < kernel.count; ++t) {
            const PreparedKernel::Tap& tap = kernel.taps[static_cast<std::size_t>(t)];
            offsets_[static_cast<std::size_t>(t)] =
                static_cast<std::ptrdiff_t>(tap.dy) * canvas.width + tap.dx;
        }
    }

    // Filters every pixel with the result of the order it depends on: columns
    // left to right, each top to bottom. `store(pixel, filtered)` writes the
    // pixel's new value before the next window is read. A window reaches two
    // columns and two rows either way, so neighbouring columns can be filtered
    // at once a few rows apart.
    template <typename Store>
    void Run(Store store) {
        ForEachLineInWave(canvas_.width, canvas_.height, 2,
                          [&](int x, int from, int to) { Column(x, from, to, store); });
    }

  private:
    // Rows [from, to) of column x, top to bottom.
    template <typename Store>
    void Column(int x, int from, int to, Store& store) {
        const int w = canvas_.width;
        const int h = canvas_.height;
        const bool columnInside = x + kernel_.minDx >= 0 && x + kernel_.maxDx < w;
        // The rows whose windows lie inside the canvas, within [from, to).
        const int yBegin = columnInside ? std::clamp(-kernel_.minDy, from, to) : to;
        const int yEnd = columnInside ? std::clamp(h - kernel_.maxDy, yBegin, to) : to;
        for (int y = from; y < yBegin; ++y)
            store(canvas_.At(x, y), AtEdge(x, y));
        for (int y = yBegin; y < yEnd; ++y) {
            Rgba& centre = canvas_.At(x, y);
            store(centre, Inside(&centre));
        }
        for (int y = yEnd; y < to; ++y)
            store(canvas_.At(x, y), AtEdge(x, y));
    }

    Rgba Inside(const Rgba* centre) const {
        int r = 0;
        int g = 0;
        int b = 0;
        for (int t = 0; t < kernel_.count; ++t) {
            const ChannelTable& term = kernel_.taps[static_cast<std::size_t>(t)].term;
            const Rgba& s = centre[offsets_[static_cast<std::size_t>(t)]];
            r += term[s.r];
            g += term[s.g];
            b += term[s.b];
        }
        return CappedSum(r, g, b);
    }

    Rgba AtEdge(int x, int y) const {
        int r = 0;
        int g = 0;
        int b = 0;
        for (int t = 0; t < kernel_.count; ++t) {
            const PreparedKernel::Tap& tap = kernel_.taps[static_cast<std::size_t>(t)];
            const Rgba& s = canvas_.At(EdgeSource(x, tap.dx, canvas_.width),
                                       EdgeSource(y, tap.dy, canvas_.height));
            r += tap.term[s.r];
            g += tap.term[s.g];
            b += tap.term[s.b];
        }
        return CappedSum(r, g, b);
    }

    Canvas& canvas_;
    const PreparedKernel& kernel_;
    std::array<std::ptrdiff_t, 25> offsets_{};
};

// LerpChannel(blurred, unfiltered, 1.5) is floor(-0.5 * blurred + 1.5 * u + 0.5).
// Every step of that is exact in double (halves of small integers), so this
// integer form gives the same bytes; C++20 shifts negative values arithmetically,
// which makes the shift a floor.
std::uint8_t SharpenChannel(int blurred, int unfiltered) {
    return static_cast<std::uint8_t>(std::clamp((3 * unfiltered - blurred + 1) >> 1, 0, 255));
}

}  // namespace

Rgba Canvas::ConvolvePixel(int x, int y, const Kernel& kernel) {
    // Nothing to filter outside the canvas: leave it untouched.
    if (!Contains(x, y)) return kOpaqueBlack;
    const bool inside = x >= 2 && x + 2 < width && y >= 2 && y + 2 < height;
    Rgba sum = kOpaqueBlack;
    for (int k = 0; k < 25; ++k) {
        const double weight = kernel[static_cast<std::size_t>(k)];
        if (weight == 0.0) continue;
        const int dx = ColumnOffset(k);
        const int dy = RowOffset(k);
        const Rgba& source =
            inside ? At(x + dx, y + dy) : At(EdgeSource(x, dx, width), EdgeSource(y, dy, height));
        sum = AddSaturate(sum, ScaleColor(source, weight));
    }
    At(x, y) = sum;
    return sum;
}

void Canvas::Blur(int kernelType) {
    const Kernel* kernel = KernelFor(kernelType);
    if (kernel == nullptr) return;
    const PreparedKernel prepared(*kernel);
    WindowFilter(*this, prepared).Run([](Rgba& pixel, Rgba blurred) { pixel = blurred; });
}

void Canvas::Sharpen(int kernelType) {
    // Without a kernel each pixel would be blended with itself, which gives it
    // back exactly.
    const Kernel* kernel = KernelFor(kernelType);
    if (kernel == nullptr) return;
    const PreparedKernel prepared(*kernel);
    WindowFilter(*this, prepared).Run([](Rgba& pixel, Rgba blurred) {
        // The blurred alpha is always 255.
        pixel = Rgba{SharpenChannel(blurred.r, pixel.r), SharpenChannel(blurred.g, pixel.g),
                     SharpenChannel(blurred.b, pixel.b), SharpenChannel(255, pixel.a)};
    });
}

}  // namespace bmpfx
