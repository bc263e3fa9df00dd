// Splitting the rows of an image over the toolkit's thread count, for the
// package's own passes over pixels (copies in and out of NumPy arrays).
#pragma once

#include <functional>

namespace bmpfx::python {

// Calls rows(begin, end) for bands of rows that together cover [0, height),
// on up to ThreadCount() threads, the calling one included; returns when all
// are done. `rows` must not throw.
void ForEachRowBand(int height, const std::function<void(int begin, int end)>& rows);

}  // namespace bmpfx::python
