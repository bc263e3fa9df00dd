// Splitting a job over the toolkit's threads.
#pragma once

#include <cstdint>
#include <utility>

#include "parallel/thread_pool.h"

namespace bmpfx {

// Runs task over [0, count), split over the pool; see ForEachRange. A
// Splitter, for the support layer's work.
void RunSplit(std::int64_t count, std::int64_t itemCost, RangeTask task, void* context);

// Calls body(begin, end) on disjoint ranges that together cover [0, count),
// several at once on the pool's threads, and returns when all have run. Only
// for work whose result does not depend on the order of the items: body must
// write nothing that another item reads. itemCost is the rough work of one item
// in pixel visits (a row of w pixels costs w); a job too small to repay waking
// the threads runs on the calling thread alone.
//
// As ThreadPool::TryRun promises: the ranges are handed out in increasing
// order, so a body may wait for a range before its own to start; and body
// must not throw, since one that throws on the pool ends the process.
template <typename Body>
void ForEachRange(std::int64_t count, std::int64_t itemCost, Body&& body) {
    SplitRanges(RunSplit, count, itemCost, std::forward<Body>(body));
}

// The rows [0, rows) of an image w pixels wide, split as ForEachRange does;
// body(begin, end) takes int rows.
template <typename Body>
void ForEachRowRange(int rows, int width, Body&& body) {
    ForEachRange(rows, width, [&body](std::int64_t begin, std::int64_t end) {
        body(static_cast<int>(begin), static_cast<int>(end));
    });
}

// f(element) for every element of a contiguous array, split as ForEachRange
// does: for pointwise work.
template <typename T, typename F>
void ForEachElement(T* data, std::int64_t count, F f) {
    ForEachRange(count, 1, [data, &f](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i)
            f(data[i]);
    });
}

}  // namespace bmpfx
