// Work made side by side and used in order: the encoded bands of a file, say,
// made on several threads and written one after another on one.
#pragma once

#include <type_traits>

namespace bmpfx {

// Makes item `item` into buffer `slot`.
using MakeTask = void (*)(void* context, int item, int slot);
// Uses item `item` from buffer `slot`; false to stop.
using UseTask = bool (*)(void* context, int item, int slot);

// See MakeAndUseInOrder.
bool RunMakeAndUse(int items, int slots, MakeTask make, UseTask use, void* context);

// Calls make(item, slot) for every item of [0, items), several at once on the
// pool's threads, and use(item, slot) for each in order on one thread as soon
// as it is made. An item's slot, from [0, slots), names the buffer it is made
// into: at most `slots` items are made and not yet used, and a slot is made
// into again only once the item before in it has been used. make must not
// fail. When use returns false, no item after it is used and the result is
// false. Without a second thread, each item is made and used in turn, in
// slot 0.
template <typename Make, typename Use>
bool MakeAndUseInOrder(int items, int slots, Make&& make, Use&& use) {
    struct Tasks {
        std::remove_reference_t<Make>& make;
        std::remove_reference_t<Use>& use;
    } tasks{make, use};
    return RunMakeAndUse(
        items, slots,
        [](void* context, int item, int slot) { static_cast<Tasks*>(context)->make(item, slot); },
        [](void* context, int item, int slot) {
            return static_cast<Tasks*>(context)->use(item, slot);
        },
        &tasks);
}

}  // namespace bmpfx
