// Suggestions for a misspelt name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bmpfx {

// The known name closest to `name`, at most two edits away (insertions,
// deletions, substitutions), or empty when none is that close.
std::string_view NearestName(std::string_view name, const std::vector<std::string_view>& known);

// " (did you mean NAME?)", or empty.
std::string DidYouMean(std::string_view name, const std::vector<std::string_view>& known);

}  // namespace bmpfx
