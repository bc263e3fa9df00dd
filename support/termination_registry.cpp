/*
 * Keeps fixed tables of atomics, four temporary-file paths and 256 child ids, so that a signal
 * handler can read them at any moment. Registering claims the first empty slot by compare-exchange
 * and returns false when all slots are full. Forgetting clears the first slot that holds exactly
 * that value. RemoveRegisteredFiles empties each file slot with exchange before calling remove, so
 * each path is handed out only once.
 */
#include "termination_registry.h"

#include <array>
#include <atomic>

namespace bmpfx {
namespace {

// The program's signal state: read by the handler, so only lock-free atomics.
std::array<std::atomic<const char*>, 4> gTemporaryFiles{};
// Zero marks a free slot, so registering an id of 0 would leave the slot free.
// ForEachRegisteredChild visits only positive ids.
std::array<std::atomic<ChildId>, 256> gChildren{};
static_assert(std::atomic<ChildId>::is_always_lock_free);

}  // namespace

bool RegisterTemporaryFile(const char* path) {
    for (std::atomic<const char*>& file : gTemporaryFiles) {
        const char* empty = nullptr;
        if (file.compare_exchange_strong(empty, path)) return true;
    }
    return false;
}

void ForgetTemporaryFile(const char* path) {
    for (std::atomic<const char*>& file : gTemporaryFiles) {
        const char* expected = path;
        if (file.compare_exchange_strong(expected, nullptr)) return;
    }
}

bool RegisterChild(ChildId id) {
    for (std::atomic<ChildId>& child : gChildren) {
        ChildId empty = 0;
        if (child.compare_exchange_strong(empty, id)) return true;
    }
    return false;
}

void ForgetChild(ChildId id) {
    for (std::atomic<ChildId>& child : gChildren) {
        ChildId expected = id;
        if (child.compare_exchange_strong(expected, 0)) return;
    }
}

void RemoveRegisteredFiles(void (*remove)(const char* path)) {
    for (std::atomic<const char*>& file : gTemporaryFiles) {
        if (const char* path = file.exchange(nullptr)) remove(path);
    }
}

void ForEachRegisteredChild(void (*visit)(ChildId child, void* context), void* context) {
    for (const std::atomic<ChildId>& child : gChildren) {
        const ChildId id = child.load();
        if (id > 0) visit(id, context);
    }
}

}  // namespace bmpfx
