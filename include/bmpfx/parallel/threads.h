// How many threads the toolkit splits its work over.
#pragma once

namespace bmpfx {

// The number of threads an operation may use, the calling thread included
// (at least 1). Until SetThreadCount is called it is the BMPFX_THREADS
// environment variable when that holds a whole number from 1 to 256, and
// otherwise the number of processors. Results are byte-identical whatever
// the count.
int ThreadCount();

// Sets the count for every later operation of the toolkit in this process; a
// count of 0 or below goes back to the default above. Safe to call from any
// thread; an operation already running keeps the threads it started with.
void SetThreadCount(int count);

}  // namespace bmpfx
