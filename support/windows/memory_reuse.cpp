#include "support/memory_reuse.h"

namespace bmpfx {

// The Windows heap keeps freed blocks for reuse by itself.
void ReuseFreedMemory() {}

}  // namespace bmpfx
