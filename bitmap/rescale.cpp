#include <bmpfx/bitmap/rescale.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <bmpfx/bitmap/warnings.h>

#include "parallel/for_each_range.h"
#include "support/checked_size.h"

namespace bmpfx {
namespace {

struct Size {
    int width;
    int height;
};

char UpperCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A floored side, raised to 1 when below it.
double Floored(double side) {
    return std::max(std::floor(side), 1.0);
}

// The side as an int; nothing when it does not fit.
std::optional<int> Side(double floored) {
    if (floored > static_cast<double>(INT_MAX)) return std::nullopt;
    return static_cast<int>(floored);
}

// The percentage multiplies by 0.01 rather than dividing by 100: the two differ
// in the last bit for some products, and the floor shows it. The product is
// formed in 64 bits, where it cannot overflow; below 2^31 it is the int product.
double PercentOf(int side, int n) {
    const std::int64_t product = static_cast<std::int64_t>(side) * n;
    return Floored(static_cast<double>(product) * 0.01);
}

double Proportional(int n, int sideGiven, int sideOther) {
    return Floored((static_cast<double>(n) / static_cast<double>(sideGiven)) *
                   static_cast<double>(sideOther));
}

// The new sides, floored; nothing for an unknown mode.
std::optional<std::pair<double, double>> NewSides(char mode, int oldWidth, int oldHeight, int n) {
    if (mode == 'F') mode = oldWidth > oldHeight ? 'W' : 'H';
    switch (mode) {
        case 'P':
            return std::pair{PercentOf(oldWidth, n), PercentOf(oldHeight, n)};
        case 'W':
            return std::pair{static_cast<double>(std::max(n, 1)),
                             Proportional(n, oldWidth, oldHeight)};
        case 'H':
            return std::pair{Proportional(n, oldHeight, oldWidth),
                             static_cast<double>(std::max(n, 1))};
        default:
            return std::nullopt;
    }
}

std::optional<Size> NewSize(char mode, int oldWidth, int oldHeight, int n) {
    const auto sides = NewSides(mode, oldWidth, oldHeight, n);
    if (!sides) return std::nullopt;
    const std::optional<int> w = Side(sides->first);
    const std::optional<int> h = Side(sides->second);
    if (!w || !h) return std::nullopt;
    return Size{*w, *h};
}

// Where a new column (or row) k < count - 1 falls in the old grid: between old
// columns `low` and `high` (high is clamped to the last column, as pixel access
// clamps it), at fraction `t` from low.
struct Tap {
    std::size_t low;
    std::size_t high;
    double t;
    double oneMinusT;
};

std::vector<Tap> Taps(int oldCount, int newCount) {
    std::vector<Tap> taps(static_cast<std::size_t>(newCount - 1));
    const std::size_t last = static_cast<std::size_t>(oldCount - 1);
    for (int k = 0; k + 1 < newCount; ++k) {
        const double u = (static_cast<double>(k) * (oldCount - 1.0)) / (newCount - 1.0);
        const int whole = static_cast<int>(std::floor(u));
        const double t = u - whole;
        const std::size_t low = std::min(static_cast<std::size_t>(whole), last);
        taps[static_cast<std::size_t>(k)] = Tap{low, std::min(low + 1, last), t, 1.0 - t};
    }
    return taps;
}

// Every weighted sum lies within (-1, 256), so truncation gives 0..255.
std::uint8_t Truncated(double value) {
    return static_cast<std::uint8_t>(static_cast<int>(value));
}

// (1 - t) * a + t * b, per colour channel; alpha is left as it is.
void Blend(BgraPixel& out, BgraPixel a, BgraPixel b, double oneMinusT, double t) {
    out.blue = Truncated(oneMinusT * a.blue + t * b.blue);
    out.green = Truncated(oneMinusT * a.green + t * b.green);
    out.red = Truncated(oneMinusT * a.red + t * b.red);
}

// Fills `to` (already sized, every alpha 0) from `from`. The sums are grouped
// exactly as written: another grouping rounds differently and changes the
// truncated value of some pixels. Blue is summed in another order than red and
// green, so a uniform grey can come out with blue one above the others.
void Interpolate(const BgraPixel* old, int oldWidth, int oldHeight, Bitmap& to) {
    const int newWidth = to.Width();
    const int newHeight = to.Height();
    const std::size_t oldStride = static_cast<std::size_t>(oldWidth);
    const std::size_t newStride = static_cast<std::size_t>(newWidth);
    const std::vector<Tap> columns = Taps(oldWidth, newWidth);
    const std::vector<Tap> rows = Taps(oldHeight, newHeight);
    BgraPixel* out = to.pixels.data();
    const std::size_t lastOldColumn = oldStride - 1;

    // Each new row reads only the old image: the rows are split over the threads.
    ForEachRowRange(static_cast<int>(rows.size()), newWidth, [&](int first, int end) {
        for (auto j = static_cast<std::size_t>(first); j < static_cast<std::size_t>(end); ++j) {
            const Tap& row = rows[j];
            const double tJ = row.t;
            const BgraPixel* row0 = old + row.low * oldStride;
            const BgraPixel* row1 = old + row.high * oldStride;
            BgraPixel* target = out + j * newStride;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const Tap& column = columns[i];
                const double tI = column.t;
                const double p = tI * tJ;
                const double w00 = (column.oneMinusT - tJ) + p;
                const double w10 = tI - p;
                const double w01 = tJ - p;
                const double w11 = p;
                const BgraPixel p00 = row0[column.low];
                const BgraPixel p10 = row0[column.high];
                const BgraPixel p01 = row1[column.low];
                const BgraPixel p11 = row1[column.high];
                BgraPixel& pixel = target[i];
                pixel.red =
                    Truncated(((p10.red * w10 + p01.red * w01) + p11.red * w11) + p00.red * w00);
                pixel.green = Truncated(((p10.green * w10 + p01.green * w01) + p11.green * w11) +
                                        p00.green * w00);
                pixel.blue = Truncated(((p11.blue * w11 + p00.blue * w00) + p10.blue * w10) +
                                       p01.blue * w01);
            }
            // The last column falls on the old last column: only the rows blend.
            Blend(target[newStride - 1], row0[lastOldColumn], row1[lastOldColumn], row.oneMinusT,
                  tJ);
        }
    });

    // The last row falls on the old last row: only the columns blend.
    const BgraPixel* oldLastRow = old + static_cast<std::size_t>(oldHeight - 1) * oldStride;
    BgraPixel* lastRow = out + static_cast<std::size_t>(newHeight - 1) * newStride;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Tap& column = columns[i];
        Blend(lastRow[i], oldLastRow[column.low], oldLastRow[column.high], column.oneMinusT,
              column.t);
    }
    // The corner is the one pixel that keeps its alpha.
    lastRow[newStride - 1] = oldLastRow[lastOldColumn];
}

}  // namespace

bool Rescale(Bitmap& bitmap, char mode, int n) {
    const char upper = UpperCase(mode);
    if (upper != 'P' && upper != 'W' && upper != 'H' && upper != 'F') {
        if (WarningsEnabled()) {
            std::fprintf(stderr, "Bitmap Error: Unknown rescale mode %c requested\n", mode);
        }
        return false;
    }
    const std::optional<Size> size = NewSize(upper, bitmap.Width(), bitmap.Height(), n);
    if (!size) return false;

    // A rescale stores the default resolution into unset resolution fields,
    // as reading them does; a failed rescale puts them back.
    const int xPelsPerMeter = bitmap.xPelsPerMeter;
    const int yPelsPerMeter = bitmap.yPelsPerMeter;
    bitmap.HorizontalDotsPerInch();
    bitmap.VerticalDotsPerInch();
    // The old grid is taken out of the bitmap rather than copied: the new one
    // is interpolated from it, and no other copy of the image is needed.
    const int oldWidth = bitmap.Width();
    const int oldHeight = bitmap.Height();
    std::vector<BgraPixel> old = std::move(bitmap.pixels);
    // Public fields out of step with the grid would send the interpolation
    // past its end.
    const bool whole = CheckedGridElements(oldWidth, oldHeight, sizeof(BgraPixel)) == old.size();
    if (!whole || !bitmap.SetSize(size->width, size->height)) {
        bitmap.pixels = std::move(old);
        bitmap.xPelsPerMeter = xPelsPerMeter;
        bitmap.yPelsPerMeter = yPelsPerMeter;
        return false;
    }
    bitmap.SetBitDepth(24);
    Interpolate(old.data(), oldWidth, oldHeight, bitmap);
    return true;
}

std::pair<double, double> RescaledSides(int width, int height, char mode, int n) {
    return NewSides(UpperCase(mode), width, height, n).value_or(std::pair{0.0, 0.0});
}

std::optional<std::pair<int, int>> RescaledSize(int width, int height, char mode, int n) {
    const std::optional<Size> size = NewSize(UpperCase(mode), width, height, n);
    if (!size) return std::nullopt;
    return std::pair{size->width, size->height};
}

}  // namespace bmpfx
