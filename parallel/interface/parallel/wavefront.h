// In-place scans whose lines (rows or columns) read what the lines before them
// have already written, spread over the toolkit's threads as a wavefront.
#pragma once

#include <type_traits>

namespace bmpfx {

// Filters positions [from, to) of line `line`.
using StretchTask = void (*)(void* context, int line, int from, int to);

// Runs task over every line of [0, lines) and every position of [0, length),
// giving the same result as running the lines one after another in order, each
// from position 0 up: see ForEachLineInWave.
void RunWave(int lines, int length, int reach, StretchTask task, void* context);

// Calls stretch(line, from, to) so that every position of every line is
// covered once, with the result of the plain order (line 0 whole, then line 1,
// ...) as long as the work at position p of a line touches other lines only
// up to p + reach in the lines before it and from p - reach on in the lines
// after it. Lines go to the threads in bands of a few, in order; a line works
// on a stretch only once the line before it has finished every position up to
// the stretch's end plus `reach`, so neighbouring lines run a short distance
// apart. One thread works through the bands the same way, which keeps a band's
// lines in the cache. Progress is published per stretch, never per pixel.
template <typename Stretch>
void ForEachLineInWave(int lines, int length, int reach, Stretch&& stretch) {
    using Callable = std::remove_reference_t<Stretch>;
    RunWave(
        lines, length, reach,
        [](void* context, int line, int from, int to) {
            (*static_cast<Callable*>(context))(line, from, to);
        },
        const_cast<void*>(static_cast<const void*>(&stretch)));
}

}  // namespace bmpfx
