// The random colours of the noise effects, drawn column by column (each
// column top to bottom) as their results require, a strip of columns at a
// time, so the pixels can then be visited in storage order. Private to the
// effects.
#pragma once

#include <cstddef>
#include <type_traits>

#include <bmpfx/canvas/canvas.h>

namespace bmpfx {

// A strip holds about this many pixels: small enough to stay in the cache.
inline constexpr std::size_t kStripPixels = std::size_t{1} << 16;
// Drawing ahead while the image is still being made ready: room for the draws
// of about a tenth of a second.
inline constexpr std::size_t kAheadBytes = std::size_t{16} << 20;
// The segment of a column drawn at a time when the heap has no room for a strip.
inline constexpr int kSegmentPixels = 1024;

// The draws of rows [firstRow, firstRow + rows) of columns
// [first, first + columns). A strip of several columns holds every row of
// them; only a single column is ever cut into row segments.
struct ColumnStrip {
    int first = 0;
    int columns = 0;
    int firstRow = 0;
    int rows = 0;
    const Rgba* draws = nullptr;

    // The colour drawn for pixel (first + i, y).
    Rgba Draw(int i, int y) const {
        return draws[static_cast<std::size_t>(i) * static_cast<std::size_t>(rows) +
                     static_cast<std::size_t>(y - firstRow)];
    }
};

// Applies one strip's draws.
using StripTask = void (*)(void* context, const ColumnStrip& strip);
// Makes ready what the strips are applied to; false when it cannot.
using PrepareTask = bool (*)(void* context);

// See ForEachColumnStrip.
void RunColumnStrips(int width, int height, StripTask task, void* context);
// See ForEachColumnStripAhead; the draws made ahead take at most about
// aheadBytes, but always two strips.
bool RunColumnStripsAhead(int width, int height, std::size_t aheadBytes, PrepareTask prepare,
                          void* prepareContext, StripTask task, void* context);

// Calls apply(strip) for strips that together cover the canvas's columns once;
// each strip's draws, four rand() calls a pixel as RandomColor makes them, are
// complete before it is applied, and no draw is made beyond the canvas. The
// draws are made strip after strip from the left, all on the calling thread
// (where the C library keeps rand()'s state per thread, the caller's
// generator is the one that advances), while other threads apply the strips
// already drawn: apply may run for several
// strips at once, on any thread. Working memory holds the draws of a few
// strips at most. Never fails: without memory for a strip of whole columns,
// each column is drawn and applied in segments held on the stack.
template <typename Apply>
void ForEachColumnStrip(const Canvas& canvas, Apply&& apply) {
    using Callable = std::remove_reference_t<Apply>;
    RunColumnStrips(
        canvas.width, canvas.height,
        [](void* context, const ColumnStrip& strip) { (*static_cast<Callable*>(context))(strip); },
        const_cast<void*>(static_cast<const void*>(&apply)));
}

// As ForEachColumnStrip for a width x height image that prepare() must first
// make ready (load it, say): the draws begin at once, on one thread, while
// prepare runs on another, and no strip is applied before it returns true.
// The draws made ahead are held in working memory of at most kAheadBytes. When
// prepare returns false the draws stop wherever they are, nothing is applied
// and the result is false: the generator has then advanced by a number of
// draws that is not fixed. Without a second thread, prepare runs first and
// the strips are drawn after it, as ForEachColumnStrip draws them.
template <typename Prepare, typename Apply>
bool ForEachColumnStripAhead(int width, int height, Prepare&& prepare, Apply&& apply) {
    using PrepareCallable = std::remove_reference_t<Prepare>;
    using ApplyCallable = std::remove_reference_t<Apply>;
    return RunColumnStripsAhead(
        width, height, kAheadBytes,
        [](void* context) { return (*static_cast<PrepareCallable*>(context))(); },
        const_cast<void*>(static_cast<const void*>(&prepare)),
        [](void* context, const ColumnStrip& strip) {
            (*static_cast<ApplyCallable*>(context))(strip);
        },
        const_cast<void*>(static_cast<const void*>(&apply)));
}

// Draws RandomColor() for `count` pixels into `out`, in order.
void DrawColors(Rgba* out, std::size_t count);

}  // namespace bmpfx
