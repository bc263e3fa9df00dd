#include "row_bands.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include <bmpfx/parallel/threads.h>

namespace bmpfx::python {
namespace {

// Below this many rows a second thread costs more than it saves.
constexpr int kMinRowsPerBand = 64;

}  // namespace

void ForEachRowBand(int height, const std::function<void(int begin, int end)>& rows) {
    const int bands = std::clamp(height / kMinRowsPerBand, 1, ThreadCount());
    std::vector<std::jthread> helpers;
    helpers.reserve(static_cast<std::size_t>(bands - 1));
    const auto bandStart = [&](int band) {
        return static_cast<int>(static_cast<long long>(height) * band / bands);
    };
    for (int band = 1; band < bands; ++band) {
        try {
            helpers.emplace_back(rows, bandStart(band), bandStart(band + 1));
        } catch (const std::system_error&) {
            rows(bandStart(band), bandStart(band + 1));  // no thread to be had: do it here
        }
    }
    rows(0, bandStart(1));
}

}  // namespace bmpfx::python
