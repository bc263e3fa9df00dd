// Canvas::Crop's result, a row at a time: a window of the image's rows and
// columns, the rows outside it never needed. Private to the effects.
#pragma once

#include <algorithm>

#include "bmp/pixel_order.h"
#include "canvas/row_source.h"

namespace bmpfx {

class CropRows final : public RowMap {
  public:
    // The window must lie within the image.
    CropRows(int x, int y, int width, int height) : x_(x), y_(y), width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int SourceRow(int y) const override { return y + y_; }
    bool NewImage() const override { return true; }
    void MapRow(int, const Rgba* source, Rgba* out) const override {
        std::copy_n(source + x_, width_, out);
    }
    // Only the window's columns are read.
    void MapDecodedRow(int, const BgraPixel* source, int, Rgba*, Rgba* out) const override {
        std::transform(source + x_, source + x_ + width_, out,
                       [](BgraPixel p) { return ToRgba(p); });
    }

  private:
    int x_;
    int y_;
    int width_;
    int height_;
};

}  // namespace bmpfx
