#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/ordered_ring.h"

namespace bmpfx {
namespace {

TEST(OrderedRingTest, ASlotIsFilledAgainOnlyOnceEmptied) {
    OrderedRing ring(6, 2);
    ASSERT_TRUE(ring.Valid());
    EXPECT_TRUE(ring.Free(0));
    EXPECT_TRUE(ring.Free(1));
    EXPECT_FALSE(ring.Free(2));  // slot 0 still waits for item 0
    EXPECT_FALSE(ring.Full(0));
    ring.Filled(0);
    EXPECT_TRUE(ring.Full(0));
    EXPECT_FALSE(ring.Free(2));
    ring.Emptied(0);
    EXPECT_TRUE(ring.Free(2));
    EXPECT_FALSE(ring.Full(2));
    EXPECT_EQ(ring.Slot(2), 0);
}

TEST(OrderedRingTest, ClaimsGoInItemOrder) {
    OrderedRing ring(3, 3);
    int item = -1;
    EXPECT_FALSE(ring.TryClaim(item, [&](int next) { return ring.Full(next); }));
    ring.Filled(0);
    ASSERT_TRUE(ring.TryClaim(item, [&](int next) { return ring.Full(next); }));
    EXPECT_EQ(item, 0);
    EXPECT_EQ(ring.Claim(), 1);
    EXPECT_EQ(ring.Claim(), 2);
    EXPECT_GE(ring.Claim(), ring.Items());
}

TEST(OrderedRingTest, StopWakesEveryWaiter) {
    OrderedRing ring(10, 2);
    std::thread waiter([&] { ring.WaitFull(0); });
    std::thread filler([&] { ring.WaitFree(5); });
    ring.Stop();
    waiter.join();
    filler.join();
    EXPECT_TRUE(ring.Stopped());
}

// A stage that finishes after the stop (a filler in the middle of its item)
// must not take the stop back: the next item in that slot would wait for ever.
TEST(OrderedRingTest, AStageFinishedAfterTheStopKeepsEveryItemFree) {
    OrderedRing ring(10, 1);
    ring.Stop();
    ring.Filled(0);
    ring.Emptied(0);
    EXPECT_TRUE(ring.Free(1));
    EXPECT_TRUE(ring.Full(9));
    ring.WaitFree(5);
    ring.WaitFull(5);
}

// One thread fills in order, two empty: every item is emptied once, after it
// was filled, and no more than `slots` items are ever in the ring.
TEST(OrderedRingTest, OneOrderedFillerAndSeveralEmptiers) {
    constexpr int kItems = 2000;
    constexpr int kSlots = 3;
    OrderedRing ring(kItems, kSlots);
    std::vector<int> slotHolds(kSlots, -1);
    std::vector<std::atomic<int>> emptied(kItems);
    std::atomic<int> inRing{0};
    std::atomic<bool> overfull{false};
    std::thread filler([&] {
        for (int k = 0; k < kItems; ++k) {
            ring.WaitFree(k);
            slotHolds[static_cast<std::size_t>(ring.Slot(k))] = k;
            if (inRing.fetch_add(1) + 1 > kSlots) overfull = true;
            ring.Filled(k);
        }
    });
    const auto empty = [&] {
        for (;;) {
            const int k = ring.Claim();
            if (k >= kItems) return;
            ring.WaitFull(k);
            if (slotHolds[static_cast<std::size_t>(ring.Slot(k))] == k) ++emptied[k];
            inRing.fetch_sub(1);
            ring.Emptied(k);
        }
    };
    std::thread first(empty);
    std::thread second(empty);
    filler.join();
    first.join();
    second.join();
    EXPECT_FALSE(overfull.load());
    for (int k = 0; k < kItems; ++k)
        ASSERT_EQ(emptied[k].load(), 1) << "item " << k;
}

}  // namespace
}  // namespace bmpfx
