// The C library's rand() is one sequence for the whole process. Every
// operation of the package that draws from it holds this lock from its first
// draw to its last, so that calls from several threads never interleave
// their draws: each gets the run of numbers it would get alone.
#pragma once

#include <mutex>

namespace bmpfx::python {

[[nodiscard]] std::unique_lock<std::mutex> LockRandom();

// srand(1): the sequence a fresh process starts with. The caller holds the lock.
void RestartRandom(const std::unique_lock<std::mutex>& held);

}  // namespace bmpfx::python
