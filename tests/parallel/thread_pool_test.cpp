#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <bmpfx/parallel/threads.h>

#include "helpers/test_support.h"
#include "parallel/for_each_range.h"
#include "parallel/pool_state.h"

namespace bmpfx {
namespace {

// Restores the default thread count after each test.
class ThreadPoolTest : public ::testing::Test {
  protected:
    void TearDown() override { SetThreadCount(0); }
};

// How often each item of [0, count) was visited.
std::vector<int> Visits(std::int64_t count, std::int64_t itemCost) {
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(count));
    ForEachRange(count, itemCost, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i)
            seen[static_cast<std::size_t>(i)].fetch_add(1);
    });
    std::vector<int> result;
    for (const auto& s : seen)
        result.push_back(s.load());
    return result;
}

TEST_F(ThreadPoolTest, EveryItemRunsExactlyOnce) {
    // Counts below, at and far above what one piece holds, costs that keep a
    // job on the caller and costs that split it finely.
    for (const int threads : {1, 2, 7}) {
        for (const auto& [count, cost] : std::vector<std::tuple<std::int64_t, std::int64_t>>{
                 {0, 1}, {1, 1'000'000}, {3, 1}, {1000, 1000}, {100'003, 1}, {4001, 97}}) {
            SetThreadCount(threads);
            const std::vector<int> visits = Visits(count, cost);
            EXPECT_EQ(visits, std::vector<int>(static_cast<std::size_t>(count), 1))
                << threads << " threads, " << count << " items of cost " << cost;
        }
    }
}

// A count that threads wait on: Raise adds one and wakes the waiters, WaitFor
// waits until the count reaches a value. No deadline, so a loaded machine
// cannot fail a test; a pool that never ran the piece that raises it leaves
// the test waiting, which ctest's timeout reports. A mutex and a condition
// variable rather than std::atomic's wait, whose fallback where the system
// has no futex could miss a wake-up in this C++ library.
class Count {
  public:
    int Raise() {
        const std::lock_guard<std::mutex> guard(lock_);
        const int before = value_++;
        changed_.notify_all();
        return before;
    }
    void WaitFor(int wanted) {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return value_ >= wanted; });
    }
    int Value() {
        const std::lock_guard<std::mutex> guard(lock_);
        return value_;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    int value_ = 0;
};

TEST_F(ThreadPoolTest, LargeJobsUseSeveralThreads) {
    SetThreadCount(4);
    // The first two pieces each wait until both have started, so they can only
    // finish on two threads at once: a pool that ran every piece on the caller
    // would leave the first waiting for good.
    Count started;
    std::mutex lock;
    std::set<std::thread::id> ids;
    ForEachRange(1000, 100'000, [&](std::int64_t, std::int64_t) {
        {
            const std::lock_guard<std::mutex> guard(lock);
            ids.insert(std::this_thread::get_id());
        }
        if (started.Raise() < 2) started.WaitFor(2);
    });
    EXPECT_GE(ids.size(), 2u);
}

// The schedulers' pieces wait for earlier ones (a wavefront line for the line
// above it); that ends only because pieces are handed out in increasing order.
TEST_F(ThreadPoolTest, PiecesAreHandedOutInIncreasingOrder) {
    constexpr int kPieces = 64;
    struct Job {
        std::vector<Count> started = std::vector<Count>(kPieces);
    };
    const RangeTask waitForTheOneBefore = [](void* context, std::int64_t begin, std::int64_t end) {
        auto& job = *static_cast<Job*>(context);
        for (std::int64_t i = begin; i < end; ++i)
            job.started[static_cast<std::size_t>(i)].Raise();
        if (begin > 0) job.started[static_cast<std::size_t>(begin - 1)].WaitFor(1);
    };
    for (const int threads : {2, 3, 4}) {
        ThreadPool pool(threads);
        Job job;
        EXPECT_TRUE(pool.TryRun(kPieces, 1, waitForTheOneBefore, &job)) << threads << " threads";
    }
    for (const int threads : {1, 2, 4}) {
        SetThreadCount(threads);
        Job job;
        ForEachRange(kPieces, 1'000'000, [&](std::int64_t begin, std::int64_t end) {
            waitForTheOneBefore(&job, begin, end);
        });
    }
}

// A body must not throw: the pool cannot hand the exception back, so one that
// does ends the process instead of leaving the pool held.
TEST_F(ThreadPoolTest, ABodyThatThrowsOnThePoolEndsTheProcess) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer cannot start threads after a multi-threaded fork";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetThreadCount(2);
            ForEachRange(1000, 1'000'000, [](std::int64_t, std::int64_t) { throw 1; });
        },
        "");
}

TEST_F(ThreadPoolTest, TheFirstPieceRunsOnTheCaller) {
    // Where rand() keeps its state per thread, a job's draws stay in its first
    // piece so that the caller's generator advances.
    SetThreadCount(4);
    const std::thread::id caller = std::this_thread::get_id();
    for (int run = 0; run < 50; ++run) {
        std::thread::id first;
        ForEachRange(64, 1'000'000, [&](std::int64_t begin, std::int64_t) {
            if (begin == 0) first = std::this_thread::get_id();
        });
        ASSERT_EQ(first, caller) << "run " << run;
    }
}

TEST_F(ThreadPoolTest, NestedAndConcurrentJobsComplete) {
    SetThreadCount(3);
    // A job started from inside a job, and jobs from several threads at once,
    // run on the caller when the pool is taken instead of waiting for it.
    std::atomic<std::int64_t> total{0};
    const auto job = [&] {
        ForEachRange(64, 1'000'000, [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i) {
                ForEachRange(8, 1'000'000, [&](std::int64_t b, std::int64_t e) { total += e - b; });
            }
        });
    };
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i)
        callers.emplace_back(job);
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(total.load(), 4 * 64 * 8);
}

// Signals and fork are POSIX's.
#ifndef _WIN32
TEST_F(ThreadPoolTest, WorkersTakeNoSignals) {
    // A signal sent to the process must reach the caller's threads, which may
    // be holding it back while they put a file in place.
    SetThreadCount(4);
    const std::thread::id caller = std::this_thread::get_id();
    Count workerPieces;
    std::atomic<int> unblocked{0};
    ForEachRange(64, 1'000'000, [&](std::int64_t, std::int64_t) {
        if (std::this_thread::get_id() == caller) {
            // The caller's pieces wait until a worker has taken one, so the
            // workers are seen however late a loaded machine starts them.
            workerPieces.WaitFor(1);
            return;
        }
        workerPieces.Raise();
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        if (!sigismember(&mask, SIGINT) || !sigismember(&mask, SIGTERM)) ++unblocked;
    });
    EXPECT_GT(workerPieces.Value(), 0);
    EXPECT_EQ(unblocked.load(), 0);
}

#endif

TEST_F(ThreadPoolTest, SetterOverridesAndZeroRestoresTheDefault) {
    const int initial = ThreadCount();
    EXPECT_GE(initial, 1);
    SetThreadCount(5);
    EXPECT_EQ(ThreadCount(), 5);
    SetThreadCount(100'000);
    EXPECT_EQ(ThreadCount(), kMaxThreads);
    SetThreadCount(0);
    EXPECT_EQ(ThreadCount(), initial);
    SetThreadCount(-3);
    EXPECT_EQ(ThreadCount(), initial);
}

TEST_F(ThreadPoolTest, EnvironmentValuesAreWholeCountsInRange) {
    const std::vector<std::tuple<const char*, int>> cases = {
        {"1", 1},   {"7", 7},           {"256", 256}, {nullptr, 0}, {"", 0},
        {"0", 0},   {"-2", 0},          {"257", 0},   {"3x", 0},    {" 3", 0},
        {"2.5", 0}, {"99999999999", 0}, {"+4", 0}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseThreadCount(text), expected) << (text ? text : "(null)");
}

#ifndef _WIN32
TEST_F(ThreadPoolTest, ChildOfForkMakesItsOwnPool) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer cannot start threads after a multi-threaded fork";
#endif
    if (const std::string emulator = testing::Emulator(); !emulator.empty())
        GTEST_SKIP() << emulator << " cannot start threads after a multi-threaded fork";
    SetThreadCount(4);
    ASSERT_EQ(Visits(100'000, 10), std::vector<int>(100'000, 1));  // the parent's pool runs
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The parent's workers do not exist here: a job that waited for them
        // would never end.
        const bool ok = Visits(100'000, 10) == std::vector<int>(100'000, 1);
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

#endif

}  // namespace
}  // namespace bmpfx
