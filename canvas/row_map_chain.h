// The maps held back for a file's rows, run one after another on each row.
// Private to the canvas layer.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <bmpfx/canvas/color.h>

#include "canvas/row_source.h"

namespace bmpfx {

using RowMaps = std::vector<std::shared_ptr<const RowMap>>;

// Each channel of every pixel through its table: the image changed in place.
class ChannelRows final : public RowMap {
  public:
    ChannelRows(int width, int height, const ChannelTables& tables)
        : width_(width), height_(height), tables_(tables) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool NewImage() const override { return false; }
    void MapRow(int y, const Rgba* source, Rgba* out) const override;
    const ChannelTables& Tables() const { return tables_; }

  private:
    int width_;
    int height_;
    ChannelTables tables_;
};

// Holds back the tables after `maps`: fused with the tables that end them,
// if any, so that each pixel passes through one table per channel.
void AppendTables(RowMaps& maps, int width, int height, const ChannelTables& tables);

// The maps one after another, as one map from the image to the last result.
class RowMapChain {
  public:
    // A chain over an image `width` pixels wide; `maps` must not be empty.
    RowMapChain(const RowMaps& maps, int width);

    int Width() const { return maps_.back()->Width(); }
    int Height() const { return maps_.back()->Height(); }
    // The row of the image that row y of the result is made from, or -1.
    int SourceRow(int y) const;
    // Whether any map makes a new image.
    bool NewImage() const { return newImage_; }
    // The pixels of the working memory Run needs.
    std::size_t WorkPixels() const { return 2 * widest_; }

    // Row y of the result from `source`, row SourceRow(y) of the image (null
    // for -1); `work` holds WorkPixels() pixels and never overlaps `source`.
    // Gives the row made, in `work`.
    const Rgba* Run(int y, const Rgba* source, Rgba* work) const {
        return RunFirst(maps_.size(), y, source, nullptr, work);
    }
    // The same from row SourceRow(y) as a file's row decodes (`width` pixels
    // as the chain was made for, never null), which the first map reads as
    // it is; `work` holds WorkPixels() pixels and then `width` more.
    const Rgba* RunDecoded(int y, const BgraPixel* source, Rgba* work) const {
        return RunFirst(maps_.size(), y, nullptr, source, work);
    }

  private:
    // Row y of the result of the first `count` maps, from a canvas row or a
    // decoded one.
    const Rgba* RunFirst(std::size_t count, int y, const Rgba* source, const BgraPixel* decoded,
                         Rgba* work) const;

    const RowMaps& maps_;
    int sourceWidth_;
    bool newImage_ = false;
    std::size_t widest_ = 0;
};

}  // namespace bmpfx
