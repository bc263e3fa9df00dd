// The process and its threads, as the thread pool meets them.
#pragma once

#include <string>

namespace bmpfx {

// The calling process's id.
long CurrentProcessId();

// The file of the running program, as a UTF-8 name; empty when the system
// cannot tell, with the reason in `reason`.
std::string CurrentProgramPath(std::string& reason);

// Registers handlers that run around fork (before it, then in the parent or
// in the child); nothing where processes do not fork.
void OnFork(void (*before)(), void (*inParent)(), void (*inChild)());

// Runs start(context) with every signal blocked on the calling thread, so
// threads it starts take none; signals sent meanwhile wait until it returns.
void WithSignalsBlocked(void (*start)(void* context), void* context);

}  // namespace bmpfx
