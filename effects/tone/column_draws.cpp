#include "effects/tone/column_draws.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

#include <bmpfx/canvas/color.h>
#include <bmpfx/parallel/threads.h>

#include "parallel/pool_state.h"

namespace bmpfx {
namespace {

// Strips drawn ahead at most: the drawing thread is the slow one, and one
// strip being applied beside the one being drawn is enough to keep it busy.
constexpr int kMaxSlots = 4;

// Strip k of a canvas cut into strips of `columns` columns.
struct StripPlan {
    int width;
    int height;
    int columns;

    int Count() const { return (width + columns - 1) / columns; }
    int Width(int k) const { return std::min(columns, width - k * columns); }
    std::size_t Pixels(int k) const {
        return static_cast<std::size_t>(Width(k)) * static_cast<std::size_t>(height);
    }
};

void WaitUntil(const std::atomic<int>& value, int wanted) {
    for (int seen = value.load(std::memory_order_acquire); seen != wanted;
         seen = value.load(std::memory_order_acquire)) {
        value.wait(seen, std::memory_order_acquire);
    }
}

void Publish(std::atomic<int>& value, int next) {
    value.store(next, std::memory_order_release);
    value.notify_all();
}

// Strips drawn in turn and applied side by side. Strip k takes slot k mod
// slots, once strip k - slots has been applied from it, and draws once strip
// k - 1 has drawn. Both waits are for lower strips, which the pool hands out
// first, so the pipeline always moves.
struct Pipeline {
    StripPlan plan;
    int slots;
    Rgba* memory;
    std::size_t slotPixels;
    StripTask task;
    void* context;
    std::atomic<int> drawn{0};                        // strips drawn so far
    std::array<std::atomic<int>, kMaxSlots> owner{};  // the strip each slot awaits

    void Run(int k) {
        const int slot = k % slots;
        WaitUntil(owner[static_cast<std::size_t>(slot)], k);
        Rgba* draws = memory + static_cast<std::size_t>(slot) * slotPixels;
        WaitUntil(drawn, k);
        DrawColors(draws, plan.Pixels(k));
        Publish(drawn, k + 1);
        task(context, ColumnStrip{k * plan.columns, plan.Width(k), 0, plan.height, draws});
        Publish(owner[static_cast<std::size_t>(slot)], k + slots);
    }
};

void RunInOrder(const StripPlan& plan, Rgba* draws, StripTask task, void* context) {
    for (int k = 0; k < plan.Count(); ++k) {
        DrawColors(draws, plan.Pixels(k));
        task(context, ColumnStrip{k * plan.columns, plan.Width(k), 0, plan.height, draws});
    }
}

// Without a heap: each column in segments, drawn and applied one after another.
void RunInSegments(int width, int height, StripTask task, void* context) {
    std::array<Rgba, kSegmentPixels> segment;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; y += kSegmentPixels) {
            const int rows = std::min(kSegmentPixels, height - y);
            DrawColors(segment.data(), static_cast<std::size_t>(rows));
            task(context, ColumnStrip{x, 1, y, rows, segment.data()});
        }
    }
}

}  // namespace

void DrawColors(Rgba* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = RandomColor();
}

void RunColumnStrips(int width, int height, StripTask task, void* context) {
    if (width < 1 || height < 1) return;
    const auto h = static_cast<std::size_t>(height);
    const int columns = static_cast<int>(std::max<std::size_t>(
        1, std::min<std::size_t>(kStripPixels / h, static_cast<std::size_t>(width))));
    const StripPlan plan{width, height, columns};
    const std::size_t slotPixels = static_cast<std::size_t>(columns) * h;

    const int threads = ThreadCount();
    int slots = std::min({threads, plan.Count(), kMaxSlots});
    std::unique_ptr<Rgba[]> memory;
    if (slots > 1) {
        memory.reset(new (std::nothrow) Rgba[static_cast<std::size_t>(slots) * slotPixels]);
        if (!memory) slots = 1;
    }
    if (slots == 1) memory.reset(new (std::nothrow) Rgba[slotPixels]);
    if (!memory) {
        RunInSegments(width, height, task, context);
        return;
    }
    const std::shared_ptr<ThreadPool> pool = slots > 1 ? AcquirePool(threads) : nullptr;
    if (!pool || pool->Size() == 1) {
        RunInOrder(plan, memory.get(), task, context);
        return;
    }
    Pipeline pipeline{plan, slots, memory.get(), slotPixels, task, context};
    for (int s = 0; s < slots; ++s)
        pipeline.owner[static_cast<std::size_t>(s)].store(s, std::memory_order_relaxed);
    const bool ran = pool->TryRun(
        plan.Count(), 1,
        [](void* job, std::int64_t begin, std::int64_t end) {
            for (std::int64_t k = begin; k < end; ++k)
                static_cast<Pipeline*>(job)->Run(static_cast<int>(k));
        },
        &pipeline);
    if (!ran) RunInOrder(plan, memory.get(), task, context);
}

}  // namespace bmpfx
