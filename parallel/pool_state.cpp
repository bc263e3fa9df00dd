#include "parallel/pool_state.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include <bmpfx/parallel/threads.h>

#include "support/process.h"

namespace bmpfx {

int ParseThreadCount(const char* text) {
    if (text == nullptr) return 0;
    const char* end = text + std::strlen(text);
    int value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || value < 1 || value > kMaxThreads) return 0;
    return value;
}

namespace {

int DefaultCount() {
    const int fromEnvironment = ParseThreadCount(std::getenv("BMPFX_THREADS"));
    if (fromEnvironment > 0) return fromEnvironment;
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(processors), 1, kMaxThreads);
}

// A pool left behind by fork: its threads live only in the parent, so it can
// be neither used nor joined here. Kept reachable, never freed.
struct AbandonedPool {
    std::shared_ptr<ThreadPool> pool;
    AbandonedPool* next;
};

// The process's pool and its settings. The pool is made on first use, in the
// process that uses it, and joined when the program exits or the shared
// library that holds it is unloaded.
class PoolState {
  public:
    PoolState() {
        // A child of fork inherits the lock as it was; holding it across the
        // fork means the child always gets it unlocked.
        OnFork([] { Instance().lock_.lock(); }, [] { Instance().lock_.unlock(); },
               [] { Instance().lock_.unlock(); });
    }
    ~PoolState() {
        const std::lock_guard<std::mutex> guard(lock_);
        closed_ = true;
        if (pool_ && owner_ != CurrentProcessId()) Abandon();
        pool_.reset();
    }
    PoolState(const PoolState&) = delete;
    PoolState& operator=(const PoolState&) = delete;

    static PoolState& Instance() {
        static PoolState state;
        return state;
    }

    int Count() {
        const std::lock_guard<std::mutex> guard(lock_);
        return CountLocked();
    }

    void SetCount(int count) {
        const std::lock_guard<std::mutex> guard(lock_);
        requested_ = count > 0 ? std::min(count, kMaxThreads) : 0;
    }

    // The pool for the current count, or nothing once the process is ending.
    std::shared_ptr<ThreadPool> Acquire(int threads) {
        const std::lock_guard<std::mutex> guard(lock_);
        if (closed_) return nullptr;
        if (pool_ && owner_ != CurrentProcessId()) Abandon();
        if (!pool_ || poolThreads_ != threads) {
            pool_.reset();  // joins the old workers once no job uses them
            try {
                pool_ = std::make_shared<ThreadPool>(threads);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
            poolThreads_ = threads;
            owner_ = CurrentProcessId();
        }
        return pool_;
    }

  private:
    int CountLocked() {
        if (requested_ > 0) return requested_;
        if (defaultCount_ == 0) defaultCount_ = DefaultCount();
        return defaultCount_;
    }

    void Abandon() {
        abandoned_ = new (std::nothrow) AbandonedPool{std::move(pool_), abandoned_};
        pool_.reset();
    }

    std::mutex lock_;
    int requested_ = 0;
    int defaultCount_ = 0;
    std::shared_ptr<ThreadPool> pool_;
    int poolThreads_ = 0;
    long owner_ = 0;
    bool closed_ = false;
    AbandonedPool* abandoned_ = nullptr;
};

}  // namespace

int ThreadCount() {
    return PoolState::Instance().Count();
}

void SetThreadCount(int count) {
    PoolState::Instance().SetCount(count);
}

std::shared_ptr<ThreadPool> AcquirePool(int threads) {
    return PoolState::Instance().Acquire(threads);
}

}  // namespace bmpfx
