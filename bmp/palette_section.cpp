#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "bmp/stream_io.h"
#include "palette_section.h"

namespace bmpfx {
namespace {
constexpr std::size_t kEntryBytes = 4;
// A palette entry is stored in the file byte for byte as it is held.
static_assert(sizeof(BgraPixel) == kEntryBytes);
}  // namespace

bool WritePaletteSection(const Bitmap& bitmap, std::FILE* stream) {
    const int colors = bitmap.NumberOfColors();
    std::array<std::uint8_t, 256 * kEntryBytes> bytes;
    if (colors < 1 || colors > 256) return false;
    for (int i = 0; i < colors; ++i) {
        const BgraPixel c = bitmap.GetColor(i);
        std::uint8_t* const out = bytes.data() + static_cast<std::size_t>(i) * kEntryBytes;
        out[0] = c.blue;
        out[1] = c.green;
        out[2] = c.red;
        out[3] = c.alpha;
    }
    const std::size_t length = static_cast<std::size_t>(colors) * kEntryBytes;
    return WriteBytes(bytes.data(), length, stream);
}

}  // namespace bmpfx
