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

// A result each of whose rows is made from one row of the image it is given,
// and from nothing else, so it can be made from a file's rows as they are
// decoded: row y of the result from row SourceRow(y) of the image.
class RowMap {
  public:
    virtual ~RowMap() = default;
    // The size of the result.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The row of the image that row y of the result is made from, or -1 for
    // a row made from none. It never decreases as y grows, but for the rows
    // made from none, which come last.
    virtual int SourceRow(int y) const { return y; }
    // True for a result that is a new image, as a canvas operation's built
    // canvas is, rather than the image changed in place: it keeps no
    // resolution of the image it was made from.
    virtual bool NewImage() const = 0;
    // Row y of the result, all Width() pixels of it, into `out`, from
    // `source`, all of row SourceRow(y) of the image (null for a row made
    // from none); the two never overlap. Called for several rows at once
    // from the toolkit's threads.
    virtual void MapRow(int y, const Rgba* source, Rgba* out) const = 0;
    // The same from row SourceRow(y) as a file's row decodes, blue first
    // (`sourceWidth` pixels, never null): made a canvas row in `scratch`,
    // which holds `sourceWidth` pixels, then mapped. A map that reads only
    // some of the row's pixels reads them where they are instead.
    virtual void MapDecodedRow(int y, const BgraPixel* source, int sourceWidth, Rgba* scratch,
                               Rgba* out) const;
};

// What Build(), saved with SaveAndRelease(path, depth), writes. At 24 and 32
// bits no canvas is built: each row is made as it is written.
bool SaveRows(const RowSource& rows, const char* path, int depth);

// Stores a row of `width` pixels at `depth` (24 or 32) into `out`, as a file
// row stores them, made a stretch at a time by make(begin, end, pixels).
void StoreRowInStretches(int width, int depth, std::uint8_t* out,
                         const std::function<void(int begin, int end, Rgba* pixels)>& make);

}  // namespace bmpfx
