// Room for the pixel arrays of large images, backed by huge pages where the
// system gives them on request. Private to the toolkit.
#pragma once

#include <cstddef>
#include <vector>

namespace bmpfx {

// Asks the system to back [data, data + bytes) with huge pages; only whole
// aligned huge pages inside the range are affected. Does nothing for small
// ranges or where the system has no such request.
void AdviseHugePages(void* data, std::size_t bytes);

// Makes `buffer` empty with room for `count` elements, in fresh memory that
// the system is asked to back with huge pages before anything touches it:
// faulting in a large array 4 KiB at a time costs more than filling it.
template <typename T>
void ReserveFresh(std::vector<T>& buffer, std::size_t count) {
    buffer.clear();
    if (buffer.capacity() < count) {
        std::vector<T>().swap(buffer);
        buffer.reserve(count);
        AdviseHugePages(buffer.data(), count * sizeof(T));
    }
}

}  // namespace bmpfx
