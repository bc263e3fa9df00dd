// The rows of Canvas::ChannelMosaic's result, each made from the same row of
// the source: a canvas, or the bitmap a canvas would be made from. Private to
// the toolkit.
#pragma once

#include <bmpfx/canvas/canvas.h>

#include "canvas/row_source.h"

namespace bmpfx {

class MosaicRows final : public RowSource, public RowMap {
  public:
    // The source must stay as it is while the rows are made.
    MosaicRows(const Canvas& source, int cellSize);
    // The rows of the mosaic of Canvas::FromBitmap(bitmap), without the canvas.
    MosaicRows(const Bitmap& source, int cellSize);
    // The mosaic of an image of that size whose rows are given to MapRow.
    MosaicRows(int width, int height, int cellSize);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void Row(int y, int begin, int end, Rgba* out) const override;
    bool NewImage() const override { return true; }
    void MapRow(int y, const Rgba* source, Rgba* out) const override;
    void MapDecodedRow(int y, const BgraPixel* source, int sourceWidth, Rgba* scratch,
                       Rgba* out) const override;
    // Rows from this one down are blank: no cell reaches them.
    int PaintedRows() const { return paintedRows_; }

  private:
    void Plan(bool hasSource);
    template <typename Pixel>
    void Paint(const Pixel* source, int y, int begin, int end, Rgba* out) const;

    const Rgba* canvasPixels_ = nullptr;
    const BgraPixel* bitmapPixels_ = nullptr;
    int width_;
    int height_;
    int cellSize_;
    long long cellLimit_ = 0;
    int paintedRows_ = 0;
};

}  // namespace bmpfx
