// Room for the pixel arrays of large images, backed by huge pages where the
// system gives them on request. Private to the toolkit.
#pragma once

#include <cstddef>
#include <vector>

namespace bmpfx {

// Makes [data, data + bytes) ready to be written: asks the system to back the
// whole aligned huge pages inside it with huge pages, then faults every page
// in, split over the toolkit's threads. Does nothing for small ranges; where
// the system lacks a request, the pages fault in on first touch as usual.
void PrefaultLargeRange(void* data, std::size_t bytes);

// Makes `buffer` empty with room for `count` elements, in fresh memory that
// the system is asked to back with huge pages before anything touches it:
// faulting in a large array 4 KiB at a time costs more than filling it.
template <typename T, typename Allocator>
void ReserveFresh(std::vector<T, Allocator>& buffer, std::size_t count) {
    buffer.clear();
    if (buffer.capacity() < count) {
        std::vector<T, Allocator>().swap(buffer);
        buffer.reserve(count);
        PrefaultLargeRange(buffer.data(), count * sizeof(T));
    }
}

}  // namespace bmpfx
