// Ctrl-C, Ctrl-Break and the console's closing, as the program's handler
// takes them (support/termination_signals.h): the temporary files go, the
// children get a Ctrl-Break, and the process ends with STATUS_CONTROL_C_EXIT.
#pragma once

namespace bmpfx {

// The handler that HandleTerminationSignals registers with
// SetConsoleCtrlHandler; callable directly, as the system calls it. True
// when it took the event.
int __stdcall OnConsoleEvent(unsigned long event);

}  // namespace bmpfx
