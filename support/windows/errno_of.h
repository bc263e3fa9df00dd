// The system's error codes as the errno values the toolkit reports.
#pragma once

namespace bmpfx {

// The nearest errno value to a GetLastError() code; EIO for any other.
int ErrnoOf(unsigned long systemError);

}  // namespace bmpfx
