// The pixel of a canvas. It is declared with the bitmap, below the BMP format
// that reads and writes it as well.
#pragma once

#include <bmpfx/bitmap/rgba.h>
