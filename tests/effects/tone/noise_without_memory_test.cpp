// The noise effects draw a strip of columns ahead into working memory. When
// the heap has none to give, they draw and apply each column in segments on
// the stack instead: the same draws reach the same pixels, and nothing throws.
// This program replaces the array allocator so the heap can be made to refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include <bmpfx/canvas/canvas.h>

#include "helpers/test_support.h"

namespace {

bool refuseNothrowArrays = false;

}  // namespace

void* operator new[](std::size_t size) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return refuseNothrowArrays ? nullptr : std::malloc(size == 0 ? 1 : size);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace bmpfx {
namespace {

using testing::VariedCanvas;

// Taller than one stack segment, so a column is cut into several.
constexpr int kWidth = 3;
constexpr int kHeight = 2500;

template <typename Effect>
void ExpectSameWithoutMemory(Effect effect) {
    Canvas expected = VariedCanvas(kWidth, kHeight);
    std::srand(7);
    effect(expected);

    Canvas starved = VariedCanvas(kWidth, kHeight);
    std::srand(7);
    refuseNothrowArrays = true;
    effect(starved);
    refuseNothrowArrays = false;

    EXPECT_EQ(starved.pixels, expected.pixels);
    // The generator advanced by the same number of draws.
    const int next = std::rand();
    std::srand(7);
    effect(expected);
    EXPECT_EQ(std::rand(), next);
}

TEST(NoiseWithoutMemoryTest, AddNoiseGivesTheSameBytes) {
    ExpectSameWithoutMemory([](Canvas& c) { c.AddNoise(0.7); });
}

TEST(NoiseWithoutMemoryTest, NoiseDitherGivesTheSameBytes) {
    ExpectSameWithoutMemory([](Canvas& c) { c.NoiseDither(2); });
}

}  // namespace
}  // namespace bmpfx
