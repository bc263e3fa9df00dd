// The temporary files and child processes that a termination removes and
// stops (support/termination_signals.h registers them). Lock-free, so that a
// signal handler may read them at any moment.
#pragma once

#include "support/termination_signals.h"

namespace bmpfx {

// Takes each registered file out of the registry and calls remove(path).
void RemoveRegisteredFiles(void (*remove)(const char* path));

// Calls visit(child, context) for each registered child.
void ForEachRegisteredChild(void (*visit)(ChildId child, void* context), void* context);

}  // namespace bmpfx
