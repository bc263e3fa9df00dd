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

// Strips held at once: the drawing thread is the slow one, and a few strips
// drawn ahead keep it from waiting on the others.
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

// Waits until `value`, which only grows, reaches `wanted`.
void WaitUntil(const std::atomic<int>& value, int wanted) {
    for (int seen = value.load(std::memory_order_acquire); seen < wanted;
         seen = value.load(std::memory_order_acquire)) {
        value.wait(seen, std::memory_order_acquire);
    }
}

void Publish(std::atomic<int>& value, int next) {
    value.store(next, std::memory_order_release);
    value.notify_all();
}

// One thread draws strip after strip, without handing the turn on, while the
// others apply the strips drawn. Strip k takes slot k mod slots once strip
// k - slots has been applied from it. When the drawer finds its next slot
// still held, it applies a drawn strip itself, so the job finishes even if
// the pool runs its parts one after another on one thread.
struct Pipeline {
    StripPlan plan;
    int slots;
    Rgba* memory;
    std::size_t slotPixels;
    StripTask task;
    void* context;
    std::atomic<int> drawn{0};                        // strips drawn so far
    std::atomic<int> claimed{0};                      // strips taken for applying
    std::array<std::atomic<int>, kMaxSlots> owner{};  // the strip each slot awaits

    Rgba* Slot(int k) const { return memory + static_cast<std::size_t>(k % slots) * slotPixels; }
    void ApplyStrip(int k) {
        task(context, ColumnStrip{k * plan.columns, plan.Width(k), 0, plan.height, Slot(k)});
        Publish(owner[static_cast<std::size_t>(k % slots)], k + slots);
    }
    // Applies a strip drawn and not yet taken, if there is one.
    bool ApplyOneDrawn() {
        const int ready = drawn.load(std::memory_order_acquire);
        int k = claimed.load(std::memory_order_relaxed);
        while (k < ready) {
            if (claimed.compare_exchange_weak(k, k + 1, std::memory_order_relaxed)) {
                ApplyStrip(k);
                return true;
            }
        }
        return false;
    }
    void Draw() {
        for (int k = 0; k < plan.Count(); ++k) {
            const std::atomic<int>& slot = owner[static_cast<std::size_t>(k % slots)];
            while (slot.load(std::memory_order_acquire) < k) {
                if (!ApplyOneDrawn()) WaitUntil(slot, k);
            }
            DrawColors(Slot(k), plan.Pixels(k));
            Publish(drawn, k + 1);
        }
        while (ApplyOneDrawn()) {
        }
    }
    void Apply() {
        for (;;) {
            const int k = claimed.fetch_add(1, std::memory_order_relaxed);
            if (k >= plan.Count()) return;
            WaitUntil(drawn, k + 1);
            ApplyStrip(k);
        }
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
    int slots = threads > 1 ? std::min(plan.Count(), kMaxSlots) : 1;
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
    // Part 0 draws; the other parts apply.
    const bool ran = pool->TryRun(
        pool->Size(), 1,
        [](void* job, std::int64_t begin, std::int64_t end) {
            auto* pipeline = static_cast<Pipeline*>(job);
            for (std::int64_t part = begin; part < end; ++part) {
                if (part == 0) {
                    pipeline->Draw();
                } else {
                    pipeline->Apply();
                }
            }
        },
        &pipeline);
    if (!ran) RunInOrder(plan, memory.get(), task, context);
}

}  // namespace bmpfx
