// The filter stages of a chain, as the canvas operations of the same name
// (<bmpfx/canvas/canvas.h>).
#pragma once

#include <bmpfx/canvas/flow.h>

namespace bmpfx::stages {

// Blur(kernel) and Sharpen(kernel), kernel 2 to 5.
Stage Blur(int kernel);
Stage Sharpen(int kernel);
// DetectEdges; kMemory when its working memory cannot be had.
Stage Edges();
// ChannelMosaic(cellSize), cellSize 1 or more; each row is made from the same
// row of its source, as it is written when it is last.
Stage Mosaic(int cellSize);

}  // namespace bmpfx::stages
