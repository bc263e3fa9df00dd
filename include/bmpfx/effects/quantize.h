// The quantizing stages of a chain: each reduces red, green and blue to `bits`
// (1 to 8) per channel, as the canvas operation of the same name does
// (<bmpfx/canvas/canvas.h>).
#pragma once

#include <bmpfx/canvas/flow.h>

namespace bmpfx::stages {

// Posterize, NoiseDither, OrderedDither and FloydSteinberg of the canvas.
Stage Posterize(int bits);
Stage NoiseDither(int bits);
Stage OrderedDither(int bits);
Stage FloydSteinberg(int bits);

}  // namespace bmpfx::stages
