#include "parallel/thread_pool.h"

#include <new>
#include <system_error>

#include "support/process.h"

namespace bmpfx {

ThreadPool::ThreadPool(int threads) {
    // Workers take no signals: a signal sent to the process goes to one of the
    // caller's threads, whose handling (or deferral) of it then holds.
    struct Start {
        ThreadPool* pool;
        int threads;
    } start{this, threads};
    WithSignalsBlocked(
        [](void* context) {
            const Start& s = *static_cast<Start*>(context);
            try {
                s.pool->workers_.reserve(
                    static_cast<std::size_t>(s.threads > 1 ? s.threads - 1 : 0));
                for (int i = 1; i < s.threads; ++i)
                    s.pool->workers_.emplace_back([pool = s.pool] { pool->WorkerLoop(); });
            } catch (const std::system_error&) {
                // Fewer threads: the ones that started serve.
            } catch (const std::bad_alloc&) {
            }
        },
        &start);
}

ThreadPool::~ThreadPool() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

bool ThreadPool::TryRun(std::int64_t count, std::int64_t piece, RangeTask task, void* context) {
    bool idle = false;
    if (!busy_.compare_exchange_strong(idle, true, std::memory_order_acquire)) return false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        task_ = task;
        context_ = context;
        count_ = count;
        piece_ = piece;
        next_.store(piece, std::memory_order_relaxed);  // the first piece is the caller's
        running_ = static_cast<int>(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    // Bodies must not throw: one that does ends the process here as on a worker,
    // rather than leaving the pool held.
    [&]() noexcept {
        if (count > 0) task(context, 0, count < piece ? count : piece);
    }();
    RunPieces();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return running_ == 0; });
    }
    busy_.store(false, std::memory_order_release);
    return true;
}

void ThreadPool::RunPieces() noexcept {
    for (;;) {
        const std::int64_t begin = next_.fetch_add(piece_, std::memory_order_relaxed);
        if (begin >= count_) return;
        const std::int64_t end = count_ - begin < piece_ ? count_ : begin + piece_;
        task_(context_, begin, end);
    }
}

void ThreadPool::WorkerLoop() {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        lock.unlock();
        RunPieces();
        lock.lock();
        if (--running_ == 0) finished_.notify_one();
    }
}

}  // namespace bmpfx
