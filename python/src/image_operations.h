// The package's operations on pixels: an operation chain, the exports'
// distortion and noise, and the paste command. Each takes its input as a
// view of the caller's array, never writes into it, and runs without the
// interpreter's lock.
#pragma once

#include <array>
#include <optional>
#include <variant>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include "codec.h"
#include "failure.h"
#include "operation_words.h"
#include "pixel_arrays.h"

namespace bmpfx::python {

struct Pixels {
    std::vector<Rgba> pixels;
    int width = 0;
    int height = 0;
    Resolution resolution;
};

// Runs the chain over a copy of the pixels, made once into the result's own
// memory. The image's resolution goes with it as a loaded file's does. A
// chain that draws from rand() holds the random lock from before its first
// draw to after its last; with `restartRandom` the generator restarts
// (srand(1)) under the lock first, as in a fresh process. A chain that draws
// nothing takes no lock.
std::variant<Pixels, Failure> Apply(const PixelView& view, Resolution resolution,
                                    const OperationChain& chain, bool restartRandom);

// One file of a batch, as `bmpfx apply --depth DEPTH IN OUT WORDS...` runs
// it: the file opened as OpenFile opens it, the chain run over it and the
// result written to `out` at `depth`, with the generator restarted as for
// Apply. `out` is written in place: the caller gives a temporary name.
std::optional<Failure> ApplyToFile(const char* in, const char* out, const OperationChain& chain,
                                   int depth, bool allowTruncated, bool restartRandom);

// The distortion of BMPFun (mode 0, 1 or 2) and the noise of BMPNoise, with
// no file and nothing that ends the process.
std::variant<Pixels, Failure> Distort(const PixelView& view, int mode);
std::variant<Pixels, Failure> AddNoise(const PixelView& view, Resolution resolution, double amount);

// The paste command: `source` (or its columns left..right of rows a..b)
// copied into a copy of `destination` at (x, y), leaving out pixels of the
// transparent colour's red, green and blue if one is given. Bytes r, g, b, a.
struct PasteRequest {
    PixelView source;
    PixelView destination;
    int x = 0;
    int y = 0;
    std::optional<std::array<int, 4>> from;  // left, right, row a, row b
    std::optional<BgraPixel> transparent;
};
std::variant<std::vector<BgraPixel>, Failure> Paste(const PasteRequest& request);

}  // namespace bmpfx::python
