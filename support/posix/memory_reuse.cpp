#include "support/memory_reuse.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace bmpfx {

void ReuseFreedMemory() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    // 32 MiB is the largest threshold the C library takes; the heap's free
    // top is kept up to twice that before it is returned.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace bmpfx
