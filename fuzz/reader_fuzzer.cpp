// Arbitrary bytes as a BMP file: read, every read-side query, then a write at
// the file's depth and a read of what was written. The wide reader reads the
// same bytes and must agree with the strict reader on every file that reader
// takes, apart from OS/2 headers, which it reads by their own layout.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/format.h>
#include <bmpfx/bmp/wide_reader.h>

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace bmpfx;
    if (!fuzz::DeclaresAtMostPixels(data, size, 1 << 20)) return 0;
    Bitmap bitmap;
    const ReadResult result = fuzz::ReadFromBytes(data, size, bitmap);
    if (Describe(result) == nullptr) std::abort();

    Bitmap wide;
    const BmpReadReport report = ReadBmp(std::span(data, size), wide);
    if (report.strictReaderAccepts != (result == ReadResult::kOk)) std::abort();
    if (wide.Width() < 1 || wide.Height() < 1 ||
        wide.pixels.size() != static_cast<std::size_t>(wide.Width()) * wide.Height()) {
        std::abort();
    }
    if (report.result == ReadResult::kOk && report.rowsArrived > report.height) std::abort();
    const bool os2 =
        report.headerKind == HeaderKind::kOs2V2 || report.headerKind == HeaderKind::kOs2Core;
    if (result == ReadResult::kOk && !os2 &&
        (report.result != ReadResult::kOk || wide.pixels != bitmap.pixels ||
         wide.palette != bitmap.palette || wide.BitDepth() != bitmap.BitDepth())) {
        std::abort();
    }
    if (DescribeRefusal(report).size() + DescribeDamage(report).size() +
            DescribeHeader(report).size() + DescribeCompression(report).size() ==
        0) {
        std::abort();
    }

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
