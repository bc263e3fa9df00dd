// Names of temporary files that nobody can guess.
#pragma once

#include <string>

namespace bmpfx {

// 24 hexadecimal digits from the system's entropy (never from rand(), whose
// sequence belongs to the noise effects).
std::string UnguessableSuffix();

}  // namespace bmpfx
