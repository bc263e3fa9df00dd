// Items worked side by side in their threads' own slots: each is worked once,
// never two in one slot at once, and an item that fails stops the taking.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <bmpfx/parallel/threads.h>

#include "parallel/each_item.h"

namespace bmpfx {
namespace {

constexpr int kItems = 40;

struct Case {
    int threads;
    int slots;
};

class EachItemTest : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override { SetThreadCount(GetParam().threads); }
    void TearDown() override { SetThreadCount(0); }

    // Works every item until `stopAt` fails; gives the result and records
    // how often each item was worked.
    bool Run(int stopAt) {
        std::vector<std::atomic<bool>> busy(static_cast<std::size_t>(GetParam().slots));
        return ForEachItemInOwnSlot(kItems, GetParam().slots, [&](int item, int slot) {
            if (slot < 0 || slot >= GetParam().slots ||
                busy[static_cast<std::size_t>(slot)].exchange(true)) {
                shared = true;
                return true;
            }
            // Uneven work, so items finish out of order.
            volatile int spin = 0;
            for (int i = 0; i < (item % 3) * 20000; ++i)
                spin = spin + 1;
            ++worked[static_cast<std::size_t>(item)];
            busy[static_cast<std::size_t>(slot)] = false;
            return item != stopAt;
        });
    }

    std::vector<std::atomic<int>> worked = std::vector<std::atomic<int>>(kItems);
    std::atomic<bool> shared = false;
};

TEST_P(EachItemTest, WorksEveryItemOnceInASlotOfItsOwn) {
    EXPECT_TRUE(Run(-1));
    for (int i = 0; i < kItems; ++i)
        EXPECT_EQ(worked[static_cast<std::size_t>(i)], 1) << "item " << i;
    EXPECT_FALSE(shared) << "two items were worked in one slot at once";
}

TEST_P(EachItemTest, AFailedItemStopsTheTaking) {
    EXPECT_FALSE(Run(7));
    // Items are taken in order, so every one before the failure was worked.
    for (int i = 0; i <= 7; ++i)
        EXPECT_EQ(worked[static_cast<std::size_t>(i)], 1) << "item " << i;
    if (GetParam().threads == 1 || GetParam().slots == 1) {
        for (int i = 8; i < kItems; ++i)
            EXPECT_EQ(worked[static_cast<std::size_t>(i)], 0) << "item " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndSlots, EachItemTest,
                         ::testing::Values(Case{1, 4}, Case{2, 1}, Case{2, 2}, Case{2, 4},
                                           Case{7, 3}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::to_string(info.param.threads) + "Threads" +
                                    std::to_string(info.param.slots) + "Slots";
                         });

}  // namespace
}  // namespace bmpfx
