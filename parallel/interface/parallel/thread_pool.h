// A fixed set of worker threads that run one split job at a time with the
// calling thread. Private to the toolkit: operations reach it through
// ForEachRange (parallel/for_each_range.h).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "support/split.h"

namespace bmpfx {

class ThreadPool {
  public:
    // Starts threads - 1 workers (the caller is the last thread). Fewer start
    // when the system refuses threads; Size() tells how many run.
    explicit ThreadPool(int threads);
    // Stops and joins the workers.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int Size() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs task over [0, count) in pieces of `piece` items, on the workers and
    // the calling thread, and returns when every piece has run. The first
    // piece always runs on the calling thread: a job can keep there what must
    // stay on it, such as draws from a C library whose rand() keeps its
    // state per thread. False, and
    // nothing run, when another job holds the pool: the caller then runs the
    // job itself, which also keeps a nested split from waiting on itself.
    //
    // What the schedulers built on the pool rely on:
    // - Pieces are handed out in increasing order, each to a thread that runs
    //   it to its end before taking another. A piece may therefore wait for
    //   an earlier piece (a line of the wavefront for the line above it): that
    //   one was handed out first, to a thread already running it.
    // - task must not throw. The pool has no way to hand an exception back,
    //   so one that leaves task ends the process (std::terminate), on the
    //   calling thread as on the workers.
    bool TryRun(std::int64_t count, std::int64_t piece, RangeTask task, void* context);

  private:
    void WorkerLoop();
    void RunPieces() noexcept;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::atomic<bool> busy_{false};
    bool stopping_ = false;
    std::uint64_t generation_ = 0;
    int running_ = 0;  // workers still in the current job

    // The current job; written only while no worker is in a job.
    RangeTask task_ = nullptr;
    void* context_ = nullptr;
    std::int64_t count_ = 0;
    std::int64_t piece_ = 1;
    std::atomic<std::int64_t> next_{0};

    std::vector<std::thread> workers_;
};

}  // namespace bmpfx
