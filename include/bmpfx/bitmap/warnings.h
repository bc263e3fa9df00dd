// The layer's one process-wide switch, read by Rescale when it is given an
// unknown mode. On from load; safe to use from several threads.
#pragma once

namespace bmpfx {

// Turns the switch on, off, and reads it.
void EnableWarnings();
void DisableWarnings();
bool WarningsEnabled();

}  // namespace bmpfx
