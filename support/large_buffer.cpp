#include "support/large_buffer.h"

#include <algorithm>
#include <cstdint>

#include "page_advice.h"

namespace bmpfx {
namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Below this, faulting the pages in one by one costs less than asking.
constexpr std::size_t kMinBytes = std::size_t{256} << 10;
// From this size on an array is given whole huge pages.
constexpr std::size_t kHugeBytes = std::size_t{1} << 20;
// What the C library keeps before and after a large allocation: the array
// starts this far into pages it maps on their own.
constexpr std::size_t kBookkeeping = 32;
constexpr std::uintptr_t kHeader = 16;
// Pages are faulted in by the thread pool in pieces of this many bytes; the
// work of one piece counted in 4-byte pixel visits.
constexpr std::uintptr_t kPiece = kHugePage;
constexpr std::int64_t kPiecePixels = kPiece / 4;

}  // namespace

std::size_t LargeCapacityBytes(std::size_t bytes) {
    if (bytes < kHugeBytes || bytes > SIZE_MAX - kHugePage) return bytes;
    return ((bytes + kBookkeeping + kHugePage - 1) & ~(kHugePage - 1)) - kBookkeeping;
}

void PrefaultLargeRange(void* data, std::size_t used, std::size_t capacity, Splitter split) {
    const PageRequests requests = AvailablePageRequests();
    if (!requests.hugePages || data == nullptr || used < kMinBytes || capacity < used) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    std::uintptr_t hugeFirst = (begin + kHugePage - 1) & ~(kHugePage - 1);
    std::uintptr_t hugeEnd = (begin + capacity) & ~(kHugePage - 1);
    if ((begin & (kHugePage - 1)) == kHeader && (capacity + kBookkeeping) % kHugePage == 0) {
        // The allocation was placed on a huge-page boundary and fills its
        // huge pages: all of them can be huge, its own bookkeeping included.
        hugeFirst = begin - kHeader;
        hugeEnd = hugeFirst + capacity + kBookkeeping;
    }
    // Only advice: memory that cannot have huge pages works as before.
    if (hugeFirst < hugeEnd)
        AdviseHugePages(reinterpret_cast<void*>(hugeFirst), hugeEnd - hugeFirst);
    if (!requests.populateWrite) return;
    // Fault the used pages in now, a share on each thread: one request costs
    // far less than a fault per page, and the system clears each fresh page.
    // Where the request is unknown the pages fault in on first touch instead.
    const std::uintptr_t first = begin & ~(kPage - 1);
    const std::uintptr_t end = (begin + used + kPage - 1) & ~(kPage - 1);
    const auto pieces = static_cast<std::int64_t>((end - first + kPiece - 1) / kPiece);
    SplitRanges(split, pieces, kPiecePixels, [first, end](std::int64_t from, std::int64_t to) {
        const std::uintptr_t at = first + static_cast<std::uintptr_t>(from) * kPiece;
        const std::uintptr_t stop = std::min(end, first + static_cast<std::uintptr_t>(to) * kPiece);
        PopulateForWrite(reinterpret_cast<void*>(at), stop - at);
    });
}

}  // namespace bmpfx
