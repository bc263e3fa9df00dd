// In-place rescaling of a bitmap by bilinear interpolation.
#pragma once

#include <optional>
#include <utility>

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx {

/// Resizes `bitmap` in place. `mode` (either case) chooses the new size from n:
///   'P'  both sides to n percent: floor(double(side * n) * 0.01);
///   'W'  width n, height in proportion: floor((double(n) / width) * height);
///   'H'  height n, width in proportion;
///   'F'  as 'W' for a landscape bitmap, otherwise as 'H' (a square fits by height).
/// A new side below 1 becomes 1.
///
/// The corners of the old and new grids are aligned, so the first and last rows
/// and columns fall exactly on the old ones. Channels are interpolated in double
/// precision with fixed summation orders and truncated, not rounded. The result
/// has 24 bits per pixel; every alpha is 0 except the bottom-right pixel's,
/// which is copied whole from the old bottom-right pixel.
///
/// False, with the bitmap unchanged, for an unknown mode letter (reported on
/// standard error while WarningsEnabled() holds), for a new side that does not
/// fit in an int, and for a size that cannot be allocated.
bool Rescale(Bitmap& bitmap, char mode, int n);

/// The width and height Rescale gives a width x height bitmap, or nothing for an
/// unknown mode letter or a side that does not fit in an int.
std::optional<std::pair<int, int>> RescaledSize(int width, int height, char mode, int n);

/// The sides RescaledSize gives, floored and raised to 1, before they are held
/// in an int, so that a size too large for one can be told; 0 x 0 for an
/// unknown mode letter.
std::pair<double, double> RescaledSides(int width, int height, char mode, int n);

}  // namespace bmpfx
