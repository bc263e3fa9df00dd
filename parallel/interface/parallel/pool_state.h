// The process's thread pool and the thread count it is sized by. Private to
// the toolkit.
#pragma once

#include <memory>

#include "parallel/thread_pool.h"

namespace bmpfx {

// Thread counts above this are taken as this.
inline constexpr int kMaxThreads = 256;

// A BMPFX_THREADS value: a whole number from 1 to kMaxThreads, nothing else
// around it. 0 for anything else, a null text included.
int ParseThreadCount(const char* text);

// The pool of `threads` threads, made on first use in this process (a child of
// fork makes its own) and joined when the program exits or the shared library
// holding it is unloaded. Nothing once the process is ending or when no pool
// can be made: the caller then runs the work itself.
std::shared_ptr<ThreadPool> AcquirePool(int threads);

}  // namespace bmpfx
