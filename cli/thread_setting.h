// The program's check of the BMPFX_THREADS environment variable. The toolkit
// and the shared library take a bad value silently for the default; the
// program says so.
#pragma once

namespace bmpfx::cli {

// Prints one warning on standard error when BMPFX_THREADS is set to anything
// but a whole number from 1 to 256, naming the value and the count used.
void WarnAboutThreadSetting();

}  // namespace bmpfx::cli
