// 5 x 5 convolution of single pixels, and the blur and sharpen filters built on
// it. The filters work in place, column by column and each column top to
// bottom, so a window reads the already-filtered values of the pixels before
// it in that order: the scan order is part of the result. Columns run side by
// side on the pool as a wavefront, which keeps that order's result.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        PrepareWholeWeights(kernel);
    }

    // Each term is floor(c * weight + 0.5); with a weight of n / 256 that is
    // (c * n + 128) >> 8 exactly, integer work that four channels can share.
    // `whole` holds n for the window's rectangle (0 where the kernel has no
    // tap) when every weight is such a fraction and every table agrees.
    void PrepareWholeWeights(const Kernel& kernel) {
        for (int k = 0; k < 25; ++k) {
            const double n = kernel[static_cast<std::size_t>(k)] * 256.0;
            if (!(n >= 0.0 && n <= 256.0) || n != static_cast<double>(static_cast<int>(n))) return;
            whole[static_cast<std::size_t>(RowOffset(k) + 2)]
                 [static_cast<std::size_t>(ColumnOffset(k) + 2)] = static_cast<std::uint16_t>(n);
        }
        for (int t = 0; t < count; ++t) {
            const Tap& tap = taps[static_cast<std::size_t>(t)];
            const int n =
                whole[static_cast<std::size_t>(tap.dy + 2)][static_cast<std::size_t>(tap.dx + 2)];
            for (int c = 0; c < 256; ++c) {
                if (tap.term[static_cast<std::size_t>(c)] != (c * n + 128) >> 8) return;
            }
        }
        wholeWeights = true;
    }

    std::array<Tap, 25> taps{};
    int count = 0;
    bool wholeWeights = false;
    // whole[dy + 2][dx + 2]: the weight of offset (dx, dy) in 256ths.
    std::array<std::array<std::uint16_t, 5>, 5> whole{};
    // How far the taps reach from the centre; a centre whose taps all land
    // inside the canvas needs no edge rule.
    int minDx = 0;
    int maxDx = 0;
    int minDy = 0;
    int maxDy = 0;
};

#if defined(__SSE2__)
// Lanes 0-3 hold weight a (the first pixel of a register), lanes 4-7 weight b.
__m128i WeightPair(int a, int b) {
    const auto wa = static_cast<short>(a);
    const auto wb = static_cast<short>(b);
    return _mm_setr_epi16(wa, wa, wa, wa, wb, wb, wb, wb);
}

// Each 16-bit lane's (c * n + 128) >> 8: a channel's rounded term.
__m128i Terms(__m128i channels, __m128i weights) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(channels, weights), _mm_set1_epi16(128)),
                          8);
}

// One pixel's four bytes in the low lanes, the rest zero.
__m128i LoadPixel(const Rgba* p) {
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return _mm_cvtsi32_si128(v);
}
#endif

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
        if (!WholeWeightRows(x, yBegin, yEnd, store)) {
            for (int y = yBegin; y < yEnd; ++y) {
                Rgba& centre = canvas_.At(x, y);
                store(centre, Inside(&centre));
            }
        }
        for (int y = yEnd; y < to; ++y)
            store(canvas_.At(x, y), AtEdge(x, y));
    }

    // Rows [yBegin, yEnd) of column x, every window inside the canvas, through
    // WholeRows where it serves; false, with nothing done, where it does not.
    template <typename Store>
    bool WholeWeightRows(int x, int yBegin, int yEnd, Store& store) const {
#if defined(__SSE2__)
        if (!kernel_.wholeWeights || yBegin >= yEnd) return false;
        Rgba* const first = &canvas_.At(x, yBegin);
        // A 4 x 4 window is bound by the chain through the pixels just above
        // and measured no gain; a 3 x 3 one gains only with that pixel's term
        // taken apart (WholeRowsAbove).
        switch (kernel_.maxDx - kernel_.minDx + 1) {
            case 2:
                WholeRows<2>(first, yEnd - yBegin, store);
                return true;
            case 3:
                if (kernel_.minDx != -1 || kernel_.minDy != -1) return false;
                WholeRowsAbove(first, yEnd - yBegin, store);
                return true;
            case 5:
                WholeRows<5>(first, yEnd - yBegin, store);
                return true;
            default:
                return false;
        }
#else
        (void)x;
        (void)yBegin;
        (void)yEnd;
        (void)store;
        return false;
#endif
    }

#if defined(__SSE2__)
    // The window sum with the four channels side by side in 16-bit lanes, two
    // pixels of a window row per register. Span is the window's width, 2 or
    // 5; each row's pixels are loaded exactly, never past them.
    template <int Span, typename Store>
    void WholeRows(Rgba* first, int rows, Store& store) const {
        const int windowRows = kernel_.maxDy - kernel_.minDy + 1;
        // Lanes 0-3 weigh the first pixel of a register, lanes 4-7 the second.
        __m128i weights[5][3];
        for (int r = 0; r < windowRows; ++r) {
            const auto& row = kernel_.whole[static_cast<std::size_t>(kernel_.minDy + r + 2)];
            for (int pair = 0; pair < 3; ++pair) {
                const auto weightOf = [&](int i) {
                    const int dx = kernel_.minDx + i;
                    return i < Span ? row[static_cast<std::size_t>(dx + 2)] : 0;
                };
                weights[r][pair] = WeightPair(weightOf(2 * pair), weightOf(2 * pair + 1));
            }
        }
        const std::ptrdiff_t step = canvas_.width;
        const std::ptrdiff_t corner = kernel_.minDy * step + kernel_.minDx;
        const __m128i zero = _mm_setzero_si128();
        for (Rgba* centre = first; rows > 0; --rows, centre += step) {
            __m128i sum = zero;
            const Rgba* row = centre + corner;
            for (int r = 0; r < windowRows; ++r, row += step) {
                const __m128i* w = weights[r];
                __m128i four;
                if constexpr (Span == 5) {
                    four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
                } else {
                    four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row));
                }
                sum = _mm_add_epi16(sum, Terms(_mm_unpacklo_epi8(four, zero), w[0]));
                if constexpr (Span == 5) {
                    sum = _mm_add_epi16(sum, Terms(_mm_unpackhi_epi8(four, zero), w[1]));
                    sum = _mm_add_epi16(sum,
                                        Terms(_mm_unpacklo_epi8(LoadPixel(row + 4), zero), w[2]));
                }
            }
            // The two halves add into r, g, b, a; packing caps each at 255, as
            // CappedSum does, and the alpha is 255.
            sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
            const auto packed =
                static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
            const Rgba blurred{static_cast<std::uint8_t>(packed),
                               static_cast<std::uint8_t>(packed >> 8),
                               static_cast<std::uint8_t>(packed >> 16), 255};
            store(*centre, blurred);
        }
    }

    // The 3 x 3 window around each centre, dx and dy from -1 to 1. The pixel
    // just above was stored one step before: loading it inside a wider
    // register would wait for that store, so the other eight terms are summed
    // side by side and its term is added from the value stored, channel by
    // channel, at the end.
    template <typename Store>
    void WholeRowsAbove(Rgba* first, int rows, Store& store) const {
        const auto& whole = kernel_.whole;
        // Row above: its left and right pixels, each in the low half of a pair.
        const __m128i aboveLeft = WeightPair(whole[1][1], 0);
        const __m128i aboveRight = WeightPair(whole[1][3], 0);
        // The centre row and the row below: left and centre, then right.
        const __m128i rowLeft[2] = {WeightPair(whole[2][1], whole[2][2]),
                                    WeightPair(whole[3][1], whole[3][2])};
        const __m128i rowRight[2] = {WeightPair(whole[2][3], 0), WeightPair(whole[3][3], 0)};
        ChannelTable above{};
        for (int t = 0; t < kernel_.count; ++t) {
            const PreparedKernel::Tap& tap = kernel_.taps[static_cast<std::size_t>(t)];
            if (tap.dx == 0 && tap.dy == -1) above = tap.term;
        }
        const std::ptrdiff_t step = canvas_.width;
        const __m128i zero = _mm_setzero_si128();
        Rgba stored = first[-step];
        for (Rgba* centre = first; rows > 0; --rows, centre += step) {
            const Rgba* up = centre - step;
            const __m128i sides = _mm_unpacklo_epi64(LoadPixel(up - 1), LoadPixel(up + 1));
            __m128i sum = _mm_add_epi16(Terms(_mm_unpacklo_epi8(sides, zero), aboveLeft),
                                        Terms(_mm_unpackhi_epi8(sides, zero), aboveRight));
            const Rgba* row = centre - 1;
            for (int r = 0; r < 2; ++r, row += step) {
                const __m128i three = _mm_unpacklo_epi64(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)), LoadPixel(row + 2));
                sum = _mm_add_epi16(sum, Terms(_mm_unpacklo_epi8(three, zero), rowLeft[r]));
                sum = _mm_add_epi16(sum, Terms(_mm_unpackhi_epi8(three, zero), rowRight[r]));
            }
            sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
            store(*centre, CappedSum(_mm_extract_epi16(sum, 0) + above[stored.r],
                                     _mm_extract_epi16(sum, 1) + above[stored.g],
                                     _mm_extract_epi16(sum, 2) + above[stored.b]));
            stored = *centre;
        }
    }
#endif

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
