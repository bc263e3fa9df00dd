// Copying pixels between bitmaps: one pixel or a rectangle, optionally leaving
// out a transparent colour. Source and destination may be the same bitmap.
#pragma once

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx {

/// Destination pixel (destX, destY) takes all four bytes of source pixel
/// (sourceX, sourceY). Each position is clamped into its bitmap, so an
/// out-of-range position reads or writes the nearest edge pixel.
void CopyPixel(const Bitmap& source, int sourceX, int sourceY, Bitmap& destination, int destX,
               int destY);

/// As CopyPixel, but nothing happens when the (clamped) source pixel has the
/// red, green and blue of `transparent`; alpha plays no part in the test.
void CopyPixelTransparent(const Bitmap& source, int sourceX, int sourceY, Bitmap& destination,
                          int destX, int destY, BgraPixel transparent);

/// Copies the source columns left..right of the rows between rowA and rowB (all
/// inclusive; the rows in either order) so that (left, first row) lands on
/// (destX, destY), row by row from the top, each row from the left.
///
/// The rectangle is first clipped to the source, then its right column and last
/// row are cut to fit the destination. A left column or first row raised to 0
/// still lands on destX or destY: the copy is not shifted to compensate.
/// destX and destY are not clipped; a negative one is clamped to 0 on each
/// write, so several pixels land in turn on column (row) 0 and the last stays.
void CopyPixelRange(const Bitmap& source, int left, int right, int rowA, int rowB,
                    Bitmap& destination, int destX, int destY);

/// As CopyPixelRange, skipping source pixels that match `transparent` as in
/// CopyPixelTransparent.
void CopyPixelRangeTransparent(const Bitmap& source, int left, int right, int rowA, int rowB,
                               Bitmap& destination, int destX, int destY, BgraPixel transparent);

}  // namespace bmpfx
