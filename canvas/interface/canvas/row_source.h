// A result made a row at a time as it is written to a file, instead of being
// held whole. Private to the toolkit.
#pragma once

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

// What Build(), saved with SaveAndRelease(path, depth), writes. At 24 and 32
// bits no canvas is built: each row is made as it is written.
bool SaveRows(const RowSource& rows, const char* path, int depth);

}  // namespace bmpfx
