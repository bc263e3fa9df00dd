// Canvas::AddNoise for a canvas still to be loaded. Private to the toolkit.
#pragma once

#include <bmpfx/canvas/canvas.h>

namespace bmpfx {

// Makes the canvas; an error when it cannot.
using CanvasMaker = CanvasResult (*)(void* context);

// What make(context) then AddNoise(amount) give, for a canvas of width x
// height: the draws for that size begin at once, on another thread, while
// make runs, so that most of the loading costs no time. When make fails, its
// error is returned and the generator has advanced by a number of draws that
// is not fixed. A made canvas of another size than announced gets its noise
// after the drawing ahead has stopped, with the draws that follow.
CanvasResult MakeWithNoise(int width, int height, double amount, CanvasMaker make, void* context);

}  // namespace bmpfx
