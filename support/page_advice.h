// Requests about the pages of large arrays. Linux has them; elsewhere memory
// is allocated plainly and pages fault in on first touch.
#pragma once

#include <cstddef>

namespace bmpfx {

struct PageRequests {
    bool hugePages = false;      // AdviseHugePages does something
    bool populateWrite = false;  // PopulateForWrite does something
};
PageRequests AvailablePageRequests();

// Asks the system to back the whole pages of [at, at + bytes) with huge pages.
// Only advice: memory that cannot have them works as before.
void AdviseHugePages(void* at, std::size_t bytes);
// Faults the pages of [at, at + bytes) in, ready to be written.
void PopulateForWrite(void* at, std::size_t bytes);

}  // namespace bmpfx
