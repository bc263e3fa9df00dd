#include "parallel/for_each_range.h"

#include <algorithm>
#include <memory>

#include <bmpfx/parallel/threads.h>

#include "parallel/pool_state.h"

namespace bmpfx {
namespace {

// Below this many pixel visits, waking a thread costs more than it saves.
constexpr std::int64_t kMinWorkPerPiece = std::int64_t{1} << 15;
// Pieces per thread: a few, so a thread slowed by another process does not
// hold up the rest.
constexpr std::int64_t kPiecesPerThread = 4;

}  // namespace

void RunSplit(std::int64_t count, std::int64_t itemCost, RangeTask task, void* context) {
    if (count <= 0) return;
    const std::int64_t cost = std::max<std::int64_t>(itemCost, 1);
    const int threads = ThreadCount();
    // Items per piece: enough work to repay a wake-up, and a few pieces per thread.
    const std::int64_t minItems = (kMinWorkPerPiece + cost - 1) / cost;
    const std::int64_t piece =
        std::max(minItems, (count + threads * kPiecesPerThread - 1) / (threads * kPiecesPerThread));
    if (threads == 1 || piece >= count) {
        task(context, 0, count);
        return;
    }
    const std::shared_ptr<ThreadPool> pool = AcquirePool(threads);
    if (!pool || pool->Size() == 1 || !pool->TryRun(count, piece, task, context))
        task(context, 0, count);
}

}  // namespace bmpfx
