// Conversion of a double to int that truncates toward zero, as every such
// conversion in bmpfx does. Values beyond the int range saturate and a NaN
// gives 0, where a plain cast would be undefined behaviour.
#pragma once

#include <climits>

namespace bmpfx {

constexpr int TruncateToInt(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace bmpfx
