// How a process asks the C library to keep the memory it frees.
#pragma once

namespace bmpfx {

// Arrays of up to 32 MiB (a 1024 x 768 image several times over) are taken
// from the process's heap and go back to it when freed, where the next one
// reuses them: the system would otherwise hand out fresh pages for each and
// clear them, which on a virtual machine costs more than the work on them.
// Larger arrays are still given back at once, which keeps the peak memory of
// large images low. Does nothing with C libraries that have no such setting.
void ReuseFreedMemory();

}  // namespace bmpfx
