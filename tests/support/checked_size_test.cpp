#include <gtest/gtest.h>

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

}  // namespace
}  // namespace bmpfx
