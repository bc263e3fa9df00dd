// Items worked side by side in any order, each thread in a buffer of its own:
// the bands of a file written at their own offsets, say.
#pragma once

#include <type_traits>

namespace bmpfx {

// Works item `item` in buffer `slot`; false to stop.
using ItemTask = bool (*)(void* context, int item, int slot);

// See ForEachItemInOwnSlot.
bool RunEachItem(int items, int slots, ItemTask task, void* context);

// Calls work(item, slot) for every item of [0, items), several at once on the
// pool's threads. Items are taken in increasing order, each by a thread that
// works it in its own slot, from [0, slots): no two items in one slot are
// worked at once. When work returns false, no further item is taken and the
// result is false. Without a second thread (or slot), the items are worked in
// turn, in slot 0.
template <typename Work>
bool ForEachItemInOwnSlot(int items, int slots, Work&& work) {
    using Callable = std::remove_reference_t<Work>;
    return RunEachItem(
        items, slots,
        [](void* context, int item, int slot) {
            return (*static_cast<Callable*>(context))(item, slot);
        },
        const_cast<void*>(static_cast<const void*>(&work)));
}

}  // namespace bmpfx
