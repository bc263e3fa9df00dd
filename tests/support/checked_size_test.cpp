/*
 * These tests pin down the checked-size helpers. CheckedProduct multiplies two int64 values under
 * a limit. CheckedGridElements applies both a pixel-count cap and a byte limit that depends on
 * size_t's width. CheckedBytes multiplies a count by an element size within size_t. Each helper
 * returns an empty optional instead of a wrapped or out-of-range result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "support/checked_size.h"

namespace bmpfx {
namespace {

TEST(CheckedProductTest, ProductsWithinTheLimitAndNothingElse) {
    constexpr std::int64_t kMax = INT64_MAX;
    struct Case {
        std::int64_t a, b, limit;
        std::optional<std::int64_t> product;
    };
    // Case fields are a, b, limit and the expected product. A limit equal to the product is
    // accepted. 3037000500 squared is about 9.2233720370e18, just above INT64_MAX, so that case
    // must be caught before it wraps.
    const Case cases[] = {
        {0, kMax, 0, 0},                   // zero times anything
        {16384, 16384, 1 << 28, 1 << 28},  // exactly at the limit
        {16385, 16384, 1 << 28, std::nullopt},
        {kMax, 2, kMax, std::nullopt},  // would wrap
        {3037000500, 3037000500, kMax, std::nullopt},
        {-1, 5, 100, std::nullopt},  // negative sides
        {5, -1, 100, std::nullopt},
        {2, 3, -1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckedProduct(c.a, c.b, c.limit), c.product) << c.a << " x " << c.b;
}

// Grids: at most kMaxCanvasPixels elements, and bytes that fit in a size_t,
// whatever its width.
TEST(CheckedGridElementsTest, CountsWithinBothLimitsAndNothingElse) {
    // A 32-bit size_t changes which byte counts fit. For example, INT_MAX times 4 is about 8.6e9,
    // beyond 2^32 − 1.
    constexpr bool kNarrow = sizeof(std::size_t) == 4;
    struct Case {
        std::int64_t width, height;
        std::size_t elementSize;
        std::optional<std::size_t> count;
    };
    // The pixel cap is at least INT_MAX, since INT_MAX × 1 passes. It is below 46341² =
    // 2147488281. 32768 × 32769 × 4 = 4295098368 bytes fits only in a 64-bit size_t. 65536 × 65537
    // = 2^32 + 65536 is over the cap on any platform.
    const Case cases[] = {
        {4, 3, 4, 12},
        {INT_MAX, 1, 1, INT_MAX},
        {INT_MAX, 1, 4, kNarrow ? std::nullopt : std::optional<std::size_t>(INT_MAX)},
        {32768, 32769, 4, kNarrow ? std::nullopt : std::optional<std::size_t>(1073774592)},
        {65536, 65537, 4, std::nullopt},  // wraps to 65536 in 32 bits
        {46341, 46341, 1, std::nullopt},  // just over INT_MAX
        {-1, 4, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckedGridElements(c.width, c.height, c.elementSize), c.count)
            << c.width << " x " << c.height << " x " << c.elementSize;
    }
    EXPECT_EQ(CheckedBytes(SIZE_MAX / 4, 4), SIZE_MAX / 4 * 4);
    EXPECT_EQ(CheckedBytes(SIZE_MAX / 4 + 1, 4), std::nullopt);
    // A zero element size gives zero bytes, however large the count.
    EXPECT_EQ(CheckedBytes(UINT64_MAX, 0), std::size_t{0});
}

}  // namespace
}  // namespace bmpfx
