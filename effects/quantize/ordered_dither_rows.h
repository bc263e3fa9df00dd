// Ordered dither, a row at a time. Private to the effects.
#pragma once

#include <array>

#include <bmpfx/canvas/color.h>

#include "canvas/row_source.h"

namespace bmpfx {

// The table of each matrix position, at (x mod 4) * 4 + (y mod 4): a channel's
// result depends only on its own value and the matrix entry.
using DitherTables = std::array<ChannelTable, 16>;

DitherTables OrderedDitherTables(int bits);

// Dithers r, g and b of `width` pixels of row y, from `source` into `out`
// (which may be the same); alpha is kept.
void DitherRow(const DitherTables& tables, int y, const Rgba* source, Rgba* out, int width);

// Canvas::OrderedDither's result, a row at a time.
class OrderedDitherRows final : public RowMap {
  public:
    OrderedDitherRows(int width, int height, int bits)
        : width_(width), height_(height), tables_(OrderedDitherTables(bits)) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool NewImage() const override { return false; }
    void MapRow(int y, const Rgba* source, Rgba* out) const override {
        DitherRow(tables_, y, source, out, width_);
    }

  private:
    int width_;
    int height_;
    DitherTables tables_;
};

}  // namespace bmpfx
