// Items made side by side and used in order: each is used once, in order,
// from the slot it was made in, and a use that fails stops the rest.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <bmpfx/parallel/threads.h>

#include "parallel/in_order.h"

namespace bmpfx {
namespace {

constexpr int kItems = 40;

struct Case {
    int threads;
    int slots;
};

class InOrderTest : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override { SetThreadCount(GetParam().threads); }
    void TearDown() override { SetThreadCount(0); }

    // Makes every item into its slot and uses them until `stopAt`; gives the
    // result and records the items used.
    bool Run(int stopAt) {
        std::vector<std::atomic<int>> slots(static_cast<std::size_t>(GetParam().slots));
        return MakeAndUseInOrder(
            kItems, GetParam().slots,
            [&](int item, int slot) {
                // Uneven work, so items finish out of order.
                volatile int spin = 0;
                for (int i = 0; i < (item % 3) * 20000; ++i)
                    spin = spin + 1;
                slots[static_cast<std::size_t>(slot)].store(item);
            },
            [&](int item, int slot) {
                used.push_back(item);
                if (slots[static_cast<std::size_t>(slot)].load() != item) mixedUp = true;
                return item != stopAt;
            });
    }

    std::vector<int> used;
    bool mixedUp = false;
};

TEST_P(InOrderTest, UsesEveryItemInOrderFromItsSlot) {
    EXPECT_TRUE(Run(-1));
    std::vector<int> expected(kItems);
    for (int i = 0; i < kItems; ++i)
        expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(used, expected);
    EXPECT_FALSE(mixedUp) << "a slot was made into again before its item was used";
}

TEST_P(InOrderTest, AFailedUseStopsTheRest) {
    EXPECT_FALSE(Run(7));
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndSlots, InOrderTest,
                         ::testing::Values(Case{1, 4}, Case{2, 1}, Case{2, 2}, Case{2, 4},
                                           Case{7, 3}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::to_string(info.param.threads) + "Threads" +
                                    std::to_string(info.param.slots) + "Slots";
                         });

}  // namespace
}  // namespace bmpfx
