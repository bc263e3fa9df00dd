/*
 * Keeps the mutex behind LockRandom, a function-local static made on first use, and reseeds rand()
 * under it.
 */
#include "random_lock.h"

#include <cstdlib>

namespace bmpfx::python {
namespace {

std::mutex& RandomMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::unique_lock<std::mutex> LockRandom() {
    return std::unique_lock<std::mutex>(RandomMutex());
}

void RestartRandom(const std::unique_lock<std::mutex>&) {
    std::srand(1);
}

}  // namespace bmpfx::python
