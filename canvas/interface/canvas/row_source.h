// A result made a row at a time as it is written to a file, instead of being
// held whole. Private to the toolkit.
#pragma once

#include <cstdint>
#include <functional>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/canvas/canvas.h>

namespace bmpfx {

class RowSource {
  public:
    virtual ~RowSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Columns [begin, end) of row y, as the result as a canvas holds them.
    // Called for several rows at once from the toolkit's threads.
    virtual void Row(int y, int begin, int end, Rgba* out) const = 0;
    // The result as a canvas: a blank canvas of its size, row by row.
    CanvasResult Build() const;
};

// A result whose row y is made from row y of the image it is given and from
// nothing else, so it can be made from each band of a file's rows as the band
// is decoded.
class RowMap {
  public:
    virtual ~RowMap() = default;
    // Columns [begin, end) of row y of the result, from row y of the image
    // as a loaded bitmap holds it (`source` is that row, all of it). Called
    // for several rows at once from the toolkit's threads.
    virtual void MapRow(int y, const BgraPixel* source, int begin, int end, Rgba* out) const = 0;
};

// What Build(), saved with SaveAndRelease(path, depth), writes. At 24 and 32
// bits no canvas is built: each row is made as it is written.
bool SaveRows(const RowSource& rows, const char* path, int depth);

// Stores a row of `width` pixels at `depth` (24 or 32) into `out`, as a file
// row stores them, made a stretch at a time by make(begin, end, pixels).
void StoreRowInStretches(int width, int depth, std::uint8_t* out,
                         const std::function<void(int begin, int end, Rgba* pixels)>& make);

}  // namespace bmpfx
