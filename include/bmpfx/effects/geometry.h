// The geometric stages of a chain: each makes a new image from the one it is
// given, as the canvas operation of the same name does (<bmpfx/canvas/canvas.h>).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/canvas/flow.h>

namespace bmpfx::stages {

/// Reads the image file at `path` into `bitmap`; on failure nothing is kept
/// and the result says why ("cannot read logo.bmp: no such file or directory").
using ImageReader =
    std::function<std::optional<std::string>(const std::string& path, Bitmap& bitmap)>;

// Sampling of the next geometric stage (SetSampleMode): 0 nearest, 1 bilinear, 2 gaussian.
Stage Sample(int mode);
// Distort(mode), 0 to 2; kError when the result would have more than kMaxPixels.
Stage Distort(int mode);
// Resize(sx, sy); kArgument when the result would be empty or too large.
Stage Resize(double scaleX, double scaleY);
// The bitmap layer's bilinear Rescale(bitmap, mode, n): mode 'P', 'W', 'H' or 'F', n of 1 or more.
Stage Rescale(char mode, int n);
// Rotate(degrees), trimmed; made a band at a time as it is written when it is last.
Stage Rotate(double degrees);
// Turn(degrees): 90, 180 or 270 clockwise.
Stage Turn(int degrees);
Stage Flip();
Stage Flop();
Stage Trim();
// Crop(x, y, w, h); kArgument when the rectangle reaches outside the image.
Stage Crop(int x, int y, int width, int height);
// Copies the image `read` gives for `source` in, its top-left corner at (x, y),
// as CopyPixelRange does (<bmpfx/bitmap/pixel_copy.h>).
Stage Paste(std::string source, int x, int y, ImageReader read);

}  // namespace bmpfx::stages
