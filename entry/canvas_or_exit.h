// The exports' way with failure: a canvas that cannot be loaded or built
// prints its message through printf, without a line end, and ends the process
// with exit(-1). Only the exported functions end the process; the toolkit
// reports every failure as a value.
#pragma once

#include <bmpfx/canvas/canvas.h>

namespace bmpfx {

// Loads the BMP file at `path` with the strict reader. An unreadable file
// prints "Error loading image: <shown>" ("(null)" for a null path); pixels
// that cannot be allocated print "Error allocating image.".
Canvas LoadOrExit(const char* path, const char* shown);

// LoadOrExit(path, shown) and then AddNoise(amount), with the same failures
// and the same result. Where the file's headers give its size first, the
// noise is drawn while the file loads.
Canvas LoadWithNoiseOrExit(const char* path, const char* shown, double amount);

// The canvas of a result; without one, prints "Error allocating image.".
Canvas CanvasOrExit(CanvasResult&& result);

}  // namespace bmpfx
