/*
 * Reports which madvise hints the system headers define and passes huge-page or populate-for-write
 * advice for a range to madvise. Where the flag is missing, the call does nothing.
 */
#include "page_advice.h"

#include <sys/mman.h>

namespace bmpfx {

PageRequests AvailablePageRequests() {
    PageRequests requests;
#ifdef MADV_HUGEPAGE
    requests.hugePages = true;
#ifdef MADV_POPULATE_WRITE
    // The populate check sits inside the huge-page check, so populateWrite is set only when
    // hugePages is too.
    requests.populateWrite = true;
#endif
#endif
    return requests;
}

void AdviseHugePages(void* at, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    ::madvise(at, bytes, MADV_HUGEPAGE);
#else
    (void)at;
    (void)bytes;
#endif
}

void PopulateForWrite(void* at, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    ::madvise(at, bytes, MADV_POPULATE_WRITE);
#else
    (void)at;
    (void)bytes;
#endif
}

}  // namespace bmpfx
