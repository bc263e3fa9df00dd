// The four fixed 5 x 5 weight tables of the toolkit. Entry k weights the
// neighbour at column offset (k / 5) - 2 and row offset (k % 5) - 2: the column
// offset is the slow index and entry 12 is the pixel itself. Every weight is a
// multiple of 1/256 and each table sums to exactly 1.
#pragma once

#include <array>

namespace bmpfx {

// Weights of the 5 x 5 neighbourhood, in the order the file's comment gives.
using Kernel = std::array<double, 25>;

namespace kernel_detail {
// The table of whole 256ths.
constexpr Kernel Over256(const std::array<int, 25>& weights) {
    Kernel k{};
    for (int i = 0; i < 25; ++i)
        k[i] = weights[i] / 256.0;
    return k;
}
}  // namespace kernel_detail

// A 2 x 2 box over dx and dy of 0 and +1: it reaches right and down.
inline constexpr Kernel BoxKernel2 = kernel_detail::Over256({0, 0, 0,  0,  0,  //
                                                             0, 0, 0,  0,  0,  //
                                                             0, 0, 64, 64, 0,  //
                                                             0, 0, 64, 64, 0,  //
                                                             0, 0, 0,  0,  0});

// The 3 x 3 binomial 1 2 1 by 1 2 1, divided by 16.
inline constexpr Kernel GaussKernel3 = kernel_detail::Over256({0, 0,  0,  0,  0,  //
                                                               0, 16, 32, 16, 0,  //
                                                               0, 32, 64, 32, 0,  //
                                                               0, 16, 32, 16, 0,  //
                                                               0, 0,  0,  0,  0});

// A 4 x 4 block over dx and dy from -1 to +2, almost all weight on its centre 2 x 2.
inline constexpr Kernel CentreKernel4 = kernel_detail::Over256({0, 0, 0,  0,  0,  //
                                                                0, 1, 2,  2,  1,  //
                                                                0, 2, 59, 59, 2,  //
                                                                0, 2, 59, 59, 2,  //
                                                                0, 1, 2,  2,  1});

// The 5 x 5 binomial 1 4 6 4 1 by 1 4 6 4 1, divided by 256.
inline constexpr Kernel BinomialKernel5 = kernel_detail::Over256({1, 4,  6,  4,  1,  //
                                                                  4, 16, 24, 16, 4,  //
                                                                  6, 24, 36, 24, 6,  //
                                                                  4, 16, 24, 16, 4,  //
                                                                  1, 4,  6,  4,  1});

}  // namespace bmpfx
