// The largest images bmpfx makes room for, in one place: the reader, the
// canvas, the effects and the program all take their limits from here.
#pragma once

#include <climits>
#include <cstdint>

namespace bmpfx {

// Images above this many pixels are refused by the readers, and the program
// refuses to build one: a header of a few bytes must not make the reader
// allocate gigabytes (2^28 pixels is a gigabyte of canvas).
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

// A canvas holds at most this many pixels, since it counts them in an int.
// It is far above the readers' limit on purpose: an effect may make an image
// larger than any file it reads (BMPFun's mode 1 on a tall image gives a
// square of side 2 x height + 1), and must still have its canvas.
inline constexpr std::int64_t kMaxCanvasPixels = INT_MAX;

}  // namespace bmpfx
