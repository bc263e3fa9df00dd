/*
 * Suggests a known name for a misspelt one. NearestName scores every candidate with an edit
 * distance and keeps the closest below three. DidYouMean turns that result into a message suffix.
 */
#include "pipeline/nearest_name.h"

#include <algorithm>

namespace bmpfx {
namespace {

std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // Only one row of the table is kept, and diagonal carries the previous row's value at
            // j-1. Example: "blurr" against "blur" ends at 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string_view NearestName(std::string_view name, const std::vector<std::string_view>& known) {
    std::string_view nearest;
    std::size_t best = 3;
    for (const std::string_view candidate : known) {
        const std::size_t distance = EditDistance(name, candidate);
        // Best starts at 3, so only 0 to 2 edits count, and a tie keeps the earlier candidate.
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

std::string DidYouMean(std::string_view name, const std::vector<std::string_view>& known) {
    const std::string_view nearest = NearestName(name, known);
    return nearest.empty() ? std::string() : " (did you mean " + std::string(nearest) + "?)";
}

}  // namespace bmpfx
