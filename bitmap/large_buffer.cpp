#include "bitmap/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

#include "parallel/for_each_range.h"

namespace bmpfx {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Below this the request would cover at most a page or two.
constexpr std::size_t kMinBytes = std::size_t{4} << 20;
// A huge page's worth of 4-byte pixels, the work of clearing one in pixel visits.
constexpr std::int64_t kPagePixels = kHugePage / 4;

}  // namespace

void AdviseHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (data == nullptr || bytes < kMinBytes) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (begin + bytes) & ~(kHugePage - 1);
    if (end <= first) return;
    // Only advice: memory that cannot have huge pages works as before.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // Fault the pages in now, a share on each thread: the system clears every
    // fresh page, and on one thread that costs more than filling the array.
    // Where the request is unknown the pages fault in on first touch instead.
    const std::int64_t pages = static_cast<std::int64_t>((end - first) / kHugePage);
    ForEachRange(pages, kPagePixels, [first](std::int64_t begin, std::int64_t stop) {
        ::madvise(reinterpret_cast<void*>(first + static_cast<std::uintptr_t>(begin) * kHugePage),
                  static_cast<std::size_t>(stop - begin) * kHugePage, MADV_POPULATE_WRITE);
    });
#endif
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace bmpfx
