// The rows of Canvas::ChannelMosaic's result, each made from the same row of
// the source. Private to the toolkit.
#pragma once

#include <bmpfx/canvas/canvas.h>

#include "canvas/row_source.h"

namespace bmpfx {

class MosaicRows final : public RowSource {
  public:
    // The source must stay as it is while the rows are made.
    MosaicRows(const Canvas& source, int cellSize);

    int Width() const override { return source_.width; }
    int Height() const override { return source_.height; }
    void Row(int y, int begin, int end, Rgba* out) const override;
    // Rows from this one down are blank: no cell reaches them.
    int PaintedRows() const { return paintedRows_; }

  private:
    const Canvas& source_;
    int cellSize_;
    long long cellLimit_ = 0;
    int paintedRows_ = 0;
};

}  // namespace bmpfx
