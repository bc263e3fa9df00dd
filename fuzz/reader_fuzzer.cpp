// Arbitrary bytes as a BMP file: read, every read-side query, then a write at
// the file's depth and a read of what was written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/format.h>

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace bmpfx;
    if (!fuzz::DeclaresAtMostPixels(data, size, 1 << 20)) return 0;
    Bitmap bitmap;
    const ReadResult result = fuzz::ReadFromBytes(data, size, bitmap);
    if (Describe(result) == nullptr) std::abort();

    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (w < 1 || h < 1 || bitmap.pixels.size() != static_cast<std::size_t>(w) * h) std::abort();
    unsigned sum = 0;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, h - 1}, std::pair{-1, h}}) {
        sum += bitmap.GetPixel(x, y).red + bitmap.PixelRef(x, y).alpha;
    }
    for (int i = -1; i <= bitmap.NumberOfColors() && i < 300; ++i)
        sum += bitmap.GetColor(i).blue;
    sum += static_cast<unsigned>(bitmap.HorizontalDotsPerInch() + bitmap.VerticalDotsPerInch());
    if (sum == 0xFFFFFFFFu) std::puts("");  // keep the queries from being optimised away

    char* written = nullptr;
    std::size_t writtenSize = 0;
    std::FILE* out = open_memstream(&written, &writtenSize);
    if (out == nullptr) return 0;
    const bool wrote = bitmap.Write(out);
    std::fclose(out);
    if (wrote && result == ReadResult::kOk) {
        Bitmap again;
        const ReadResult reread =
            fuzz::ReadFromBytes(reinterpret_cast<const std::uint8_t*>(written), writtenSize, again);
        if (reread != ReadResult::kOk || again.Width() != w || again.Height() != h ||
            again.BitDepth() != bitmap.BitDepth()) {
            std::abort();
        }
    }
    std::free(written);
    return 0;
}
