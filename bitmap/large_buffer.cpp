#include "bitmap/large_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "parallel/for_each_range.h"

namespace bmpfx {
namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Below this, faulting the pages in one by one costs less than asking.
constexpr std::size_t kMinBytes = std::size_t{256} << 10;
// Pages are faulted in by the thread pool in pieces of this many bytes; the
// work of one piece counted in 4-byte pixel visits.
constexpr std::uintptr_t kPiece = kHugePage;
constexpr std::int64_t kPiecePixels = kPiece / 4;

}  // namespace

void PrefaultLargeRange(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (data == nullptr || bytes < kMinBytes) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t hugeFirst = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t hugeEnd = (begin + bytes) & ~(kHugePage - 1);
    // Only advice: memory that cannot have huge pages works as before.
    if (hugeFirst < hugeEnd) {
        ::madvise(reinterpret_cast<void*>(hugeFirst), hugeEnd - hugeFirst, MADV_HUGEPAGE);
    }
#ifdef MADV_POPULATE_WRITE
    // Fault every page in now, a share on each thread: one request costs far
    // less than a fault per page, and the system clears each fresh page, which
    // on one thread costs more than filling the array. Where the request is
    // unknown the pages fault in on first touch instead.
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (begin + bytes) & ~(kPage - 1);
    if (end <= first) return;
    const auto pieces = static_cast<std::int64_t>((end - first + kPiece - 1) / kPiece);
    ForEachRange(pieces, kPiecePixels, [first, end](std::int64_t from, std::int64_t to) {
        const std::uintptr_t at = first + static_cast<std::uintptr_t>(from) * kPiece;
        const std::uintptr_t stop = std::min(end, first + static_cast<std::uintptr_t>(to) * kPiece);
        ::madvise(reinterpret_cast<void*>(at), stop - at, MADV_POPULATE_WRITE);
    });
#endif
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace bmpfx
