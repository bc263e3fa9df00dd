// Room for the pixel arrays of large images, backed by huge pages where the
// system gives them on request. Private to the toolkit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/checked_size.h"
#include "support/split.h"

namespace bmpfx {

// Hands out memory whose elements are left as they are when a vector grows:
// the bytes of a file are read over them at once, so clearing them first
// would only cost a pass over the whole file.
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <typename U>
    explicit UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// The room to reserve for `bytes` of a large array: rounded so that the C
// library's allocation, with its 32 bytes of bookkeeping, fills whole huge
// pages, which the system then places on a huge-page boundary. Small arrays
// keep their size.
std::size_t LargeCapacityBytes(std::size_t bytes);

// Makes the first `used` of the `capacity` bytes at `data` ready to be
// written: asks the system to back the array with huge pages, then faults its
// pages in, split by `split`. Does nothing for small arrays; where the system
// lacks a request, pages fault in on first touch as usual.
void PrefaultLargeRange(void* data, std::size_t used, std::size_t capacity, Splitter split);

// Makes `buffer` empty with room for `count` elements, in fresh memory that
// is faulted in, in huge pages where the system gives them, before anything
// touches it: under virtual machines each page faulted in on first touch
// costs microseconds. The pages are faulted in as `split` divides them.
// Throws std::length_error, as the vector would, when the bytes do not fit in
// a size_t.
template <typename T, typename Allocator>
void ReserveFresh(std::vector<T, Allocator>& buffer, std::size_t count, Splitter split) {
    if (!CheckedBytes(count, sizeof(T))) throw std::length_error("ReserveFresh");
    buffer.clear();
    if (buffer.capacity() < count) {
        std::vector<T, Allocator>().swap(buffer);
        const std::size_t room = std::max(count, LargeCapacityBytes(count * sizeof(T)) / sizeof(T));
        buffer.reserve(room);
        PrefaultLargeRange(buffer.data(), count * sizeof(T), buffer.capacity() * sizeof(T), split);
    }
}

}  // namespace bmpfx
