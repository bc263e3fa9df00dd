#include "page_advice.h"

namespace bmpfx {

// Windows gives large pages only to privileged processes, and commits pages
// on first touch: arrays are allocated plainly.
PageRequests AvailablePageRequests() {
    return {};
}

void AdviseHugePages(void*, std::size_t) {}

void PopulateForWrite(void*, std::size_t) {}

}  // namespace bmpfx
