// Arbitrary bytes as a BMP file: read, every read-side query, then a write at
// the file's depth and a read of what was written. The two readers are one
// decoder under two policies, the strict one fed from a stream a band of rows
// at a time and the wide one from memory. On the same bytes the wide report
// must say what the strict read did, and the two must agree on every file the
// strict policy takes, apart from OS/2 headers, which the wide policy reads by
// their own layout, and the alpha of 16-bit files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/format.h>
#include <bmpfx/bmp/wide_reader.h>

#include "fuzz_input.h"

namespace {

using namespace bmpfx;

// Every read-side query on what the strict reader loaded, then a write at the
// file's depth and a read of what was written.
void QueryAndWriteBack(Bitmap& bitmap, ReadResult result) {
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
    if (out == nullptr) return;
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
}

// The wide reader's report and image, and its agreement with the strict
// reader when that reader ran (`strict` is null when it did not).
void CheckWide(const std::uint8_t* data, std::size_t size, const Bitmap* strict,
               ReadResult strictResult) {
    Bitmap wide;
    const BmpReadReport report = ReadBmp(std::span(data, size), wide);
    if (wide.Width() < 1 || wide.Height() < 1 ||
        wide.pixels.size() != static_cast<std::size_t>(wide.Width()) * wide.Height()) {
        std::abort();
    }
    if (report.result == ReadResult::kOk && report.rowsArrived > report.height) std::abort();
    if (DescribeRefusal(report).size() + DescribeDamage(report).size() +
            DescribeHeader(report).size() + DescribeCompression(report).size() ==
        0) {
        std::abort();
    }
    if (strict == nullptr) return;
    if (report.strictReaderAccepts != (strictResult == ReadResult::kOk)) std::abort();
    const bool os2 =
        report.headerKind == HeaderKind::kOs2V2 || report.headerKind == HeaderKind::kOs2Core;
    // The strict reader leaves the alpha of 16-bit files at 0; the wide one
    // reads an alpha mask.
    if (report.bitsPerPixel == 16 && report.masks[3] != 0) {
        for (BgraPixel& p : wide.pixels)
            p.alpha = 0;
    }
    if (strictResult == ReadResult::kOk && !os2 &&
        (report.result != ReadResult::kOk || wide.pixels != strict->pixels ||
         wide.palette != strict->palette || wide.BitDepth() != strict->BitDepth())) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The two readers see an OS/2 core header's sizes differently (the strict
    // one reads every header as the 40-byte layout), so each runs only when
    // the image it would allocate is small.
    constexpr long long kLimit = 1 << 20;
    const bool strictRuns = fuzz::DeclaresAtMostPixels(data, size, kLimit);
    const bool wideRuns = fuzz::WideDeclaresAtMostPixels(data, size, kLimit);
    Bitmap bitmap;
    ReadResult result = ReadResult::kTooLarge;
    if (strictRuns) {
        result = fuzz::ReadFromBytes(data, size, bitmap);
        if (Describe(result) == nullptr) std::abort();
    }
    if (wideRuns) CheckWide(data, size, strictRuns ? &bitmap : nullptr, result);
    if (strictRuns) QueryAndWriteBack(bitmap, result);
    return 0;
}
