// Work over a range of items that may be split over threads. The support
// layer has no threads of its own: the layers above lend it the thread pool's
// splitter (RunSplit in parallel/for_each_range.h).
#pragma once

#include <cstdint>
#include <type_traits>

namespace bmpfx {

// One piece of a split job: runs the items [begin, end).
using RangeTask = void (*)(void* context, std::int64_t begin, std::int64_t end);

// Runs task over [0, count) in disjoint ranges that may run at once and
// together cover it once, and returns when all have run. itemCost is the
// rough work of one item in pixel visits.
using Splitter = void (*)(std::int64_t count, std::int64_t itemCost, RangeTask task, void* context);

// Calls body(begin, end) over [0, count) as `split` divides it.
template <typename Body>
void SplitRanges(Splitter split, std::int64_t count, std::int64_t itemCost, Body&& body) {
    using Callable = std::remove_reference_t<Body>;
    split(
        count, itemCost,
        [](void* context, std::int64_t begin, std::int64_t end) {
            (*static_cast<Callable*>(context))(begin, end);
        },
        const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace bmpfx
