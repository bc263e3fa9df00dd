// Working memory of an operation that runs out is a failure of that operation,
// never an exception leaving the toolkit.
#pragma once

#include <exception>
#include <new>

#include <bmpfx/canvas/canvas.h>

namespace bmpfx {

// The result of build(), or kOutOfMemory when one of its allocations fails
// (a scratch vector, a thread of the pool).
template <typename Build>
CanvasResult BuildOrOutOfMemory(Build&& build) noexcept {
    try {
        return build();
    } catch (const std::exception&) {
        return CanvasError::kOutOfMemory;
    }
}

// As BuildOrOutOfMemory for an in-place operation: false when it ran out.
template <typename Run>
bool RunOrOutOfMemory(Run&& run) noexcept {
    try {
        run();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace bmpfx
