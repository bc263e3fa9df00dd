// Canvas::Resize: scales a canvas by independent horizontal and vertical factors.
#include <algorithm>
#include <cstddef>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "bmp/pixel_order.h"
#include "canvas/out_of_memory.h"
#include "geometry/resize_rows.h"
#include "parallel/for_each_range.h"
#include "support/truncate.h"

namespace bmpfx {

// Result pixel (i, j) reads the source at (i / scaleX, j * (1 / scaleY)), with no
// half-pixel offset: the vertical coordinate multiplies by the reciprocal rather
// than dividing, and the two can differ in the last bit, which truncation shows.
CanvasSize ResizedSize(int width, int height, double scaleX, double scaleY) {
    return CanvasSize{TruncateToInt(static_cast<double>(width) * scaleX),
                      TruncateToInt(static_cast<double>(height) * scaleY)};
}

CanvasSize Canvas::ResizedSize(double scaleX, double scaleY) const {
    return bmpfx::ResizedSize(width, height, scaleX, scaleY);
}

namespace {

// Nearest sampling is separable: a column's source column (or "outside", -1)
// depends on x alone, a row's on y alone, so both are found once.
std::vector<int> SourceColumns(int width, int newWidth, double scaleX) {
    std::vector<int> sourceColumn(static_cast<std::size_t>(newWidth));
    for (std::size_t i = 0; i < sourceColumn.size(); ++i) {
        const double x = static_cast<double>(i) / scaleX;
        sourceColumn[i] = (x >= 0.0 && x < width) ? static_cast<int>(x) : -1;
    }
    return sourceColumn;
}

int SourceRowOf(int j, double inverseScaleY, int height) {
    const double y = static_cast<double>(j) * inverseScaleY;
    return (y >= 0.0 && y < height) ? static_cast<int>(y) : -1;
}

template <typename Pixel>
void SampleRow(const Pixel* row, const std::vector<int>& sourceColumn, Rgba* out) {
    if (row == nullptr) {
        std::fill(out, out + sourceColumn.size(), kOpaqueWhite);
        return;
    }
    for (std::size_t i = 0; i < sourceColumn.size(); ++i) {
        const int column = sourceColumn[i];
        out[i] = column >= 0 ? ToRgba(row[column]) : kOpaqueWhite;
    }
}

}  // namespace

NearestResizeRows::NearestResizeRows(int width, int height, double scaleX, double scaleY)
    : sourceHeight_(height),
      height_(static_cast<int>(ResizedSize(width, height, scaleX, scaleY).height)),
      inverseScaleY_(1.0 / scaleY),
      sourceColumn_(SourceColumns(
          width, static_cast<int>(ResizedSize(width, height, scaleX, scaleY).width), scaleX)) {}

int NearestResizeRows::SourceRow(int y) const {
    return SourceRowOf(y, inverseScaleY_, sourceHeight_);
}

void NearestResizeRows::MapRow(int, const Rgba* source, Rgba* out) const {
    SampleRow(source, sourceColumn_, out);
}

void NearestResizeRows::MapDecodedRow(int, const BgraPixel* source, int, Rgba*, Rgba* out) const {
    // Only the sampled columns are read.
    SampleRow(source, sourceColumn_, out);
}

CanvasResult Canvas::Resize(double scaleX, double scaleY) const {
    return BuildOrOutOfMemory([&] { return BuildResize(scaleX, scaleY); });
}

CanvasResult Canvas::BuildResize(double scaleX, double scaleY) const {
    const CanvasSize size = ResizedSize(scaleX, scaleY);
    const int newWidth = static_cast<int>(size.width);
    const int newHeight = static_cast<int>(size.height);
    CanvasResult made = Create(newWidth, newHeight);
    if (!made) return made;
    Canvas& result = *made;

    const double inverseScaleY = 1.0 / scaleY;
    std::vector<double> sourceX(static_cast<std::size_t>(newWidth));
    for (int i = 0; i < newWidth; ++i) {
        sourceX[static_cast<std::size_t>(i)] = static_cast<double>(i) / scaleX;
    }

    if (sampleMode == Nearest) {
        const std::vector<int> sourceColumn = SourceColumns(width, newWidth, scaleX);
        ForEachRowRange(newHeight, newWidth, [&](int begin, int end) {
            for (int j = begin; j < end; ++j) {
                const int row = SourceRowOf(j, inverseScaleY, height);
                SampleRow(row < 0 ? nullptr : &At(0, row), sourceColumn, &result.At(0, j));
            }
        });
        return made;
    }

    ForEachRowRange(newHeight, newWidth, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            const double y = static_cast<double>(j) * inverseScaleY;
            Rgba* out = &result.At(0, j);
            for (int i = 0; i < newWidth; ++i)
                out[i] = Sample(sourceX[static_cast<std::size_t>(i)], y);
        }
    });
    return made;
}

}  // namespace bmpfx
