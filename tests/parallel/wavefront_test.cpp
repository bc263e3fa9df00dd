// A wave over many threads gives the bytes of the plain line-by-line order.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include <bmpfx/parallel/threads.h>

#include "parallel/wavefront.h"

namespace bmpfx {
namespace {

// An in-place recurrence that reads the line before up to `reach` positions
// ahead (already updated) and the line after (not yet updated), so any stretch
// run out of turn changes the result. Run through the wave when `wave` is set,
// else line after line.
std::vector<std::uint32_t> Recurrence(int lines, int length, int reach, bool wave) {
    std::vector<std::uint32_t> cells(static_cast<std::size_t>(lines) * length);
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = static_cast<std::uint32_t>(i * 2654435761u);
    const auto at = [&](int line, int p) -> std::uint32_t& {
        return cells[static_cast<std::size_t>(line) * length + p];
    };
    const auto stretch = [&](int line, int from, int to) {
        for (int p = from; p < to; ++p) {
            std::uint32_t v = at(line, p) * 3u + (p > 0 ? at(line, p - 1) : 1u);
            if (line > 0) v ^= at(line - 1, std::min(length - 1, p + reach)) * 5u;
            if (line + 1 < lines) v += at(line + 1, std::max(0, p - reach));
            at(line, p) = v;
        }
    };
    if (wave) {
        ForEachLineInWave(lines, length, reach, stretch);
    } else {
        for (int line = 0; line < lines; ++line)
            stretch(line, 0, length);
    }
    return cells;
}

TEST(WavefrontTest, EveryThreadCountGivesThePlainOrdersResult) {
    // Sizes off the band and stretch lengths, a single line, and reaches of 0 to 3.
    for (const auto& [lines, length, reach] :
         {std::tuple{300, 700, 2}, {257, 1000, 0}, {40, 3001, 3}, {1, 5000, 2}, {2000, 33, 1}}) {
        const auto plain = Recurrence(lines, length, reach, false);
        for (const int threads : {1, 2, 7}) {
            SetThreadCount(threads);
            EXPECT_EQ(Recurrence(lines, length, reach, true), plain)
                << lines << " x " << length << ", reach " << reach << ", " << threads << " threads";
        }
    }
    SetThreadCount(0);
}

}  // namespace
}  // namespace bmpfx
