// Canvas::Flop's result, a row at a time: each row mirrored left to right.
// Private to the effects.
#pragma once

#include <algorithm>

#include "canvas/row_source.h"

namespace bmpfx {

class FlopRows final : public RowMap {
  public:
    FlopRows(int width, int height) : width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool NewImage() const override { return true; }
    void MapRow(int, const Rgba* source, Rgba* out) const override {
        std::reverse_copy(source, source + width_, out);
    }

  private:
    int width_;
    int height_;
};

}  // namespace bmpfx
