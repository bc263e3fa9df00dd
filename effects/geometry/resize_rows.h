// Canvas::Resize's result in the nearest sampling mode, a row at a time: each
// row of the result from the one row of the image it samples. Private to the
// effects.
#pragma once

#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "canvas/row_source.h"

namespace bmpfx {

// The size Canvas::ResizedSize gives an image of that size.
CanvasSize ResizedSize(int width, int height, double scaleX, double scaleY);

class NearestResizeRows final : public RowMap {
  public:
    // The resize of a width x height image, whose result must have a size
    // a canvas can hold.
    NearestResizeRows(int width, int height, double scaleX, double scaleY);
    int Width() const override { return static_cast<int>(sourceColumn_.size()); }
    int Height() const override { return height_; }
    int SourceRow(int y) const override;
    bool NewImage() const override { return true; }
    void MapRow(int y, const Rgba* source, Rgba* out) const override;
    void MapDecodedRow(int y, const BgraPixel* source, int sourceWidth, Rgba* scratch,
                       Rgba* out) const override;

  private:
    int sourceHeight_;
    int height_;
    double inverseScaleY_;
    // The image's column each column of the result samples, or -1 outside it.
    std::vector<int> sourceColumn_;
};

}  // namespace bmpfx
