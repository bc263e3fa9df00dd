/*
 * Gives row maps and row sources their default whole-image paths. A decoded row is widened to
 * canvas pixels in scratch before mapping. A source is built into a blank canvas, with rows split
 * across threads. At 24 or 32 bits, a source is written straight to a file 512 pixels at a time,
 * without any canvas.
 */
#include "canvas/row_source.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "bmp/file_rows.h"
#include "bmp/pixel_order.h"
#include "bmp/true_colour_writer.h"
#include "canvas/out_of_memory.h"
#include "parallel/for_each_range.h"

namespace bmpfx {

void RowMap::MapDecodedRow(int y, const BgraPixel* source, int sourceWidth, Rgba* scratch,
                           Rgba* out) const {
    std::transform(source, source + sourceWidth, scratch, [](BgraPixel p) { return ToRgba(p); });
    MapRow(y, scratch, out);
}

CanvasResult RowSource::Build() const {
    // An allocation failure in Create or in the threads becomes kOutOfMemory instead of an
    // exception.
    return BuildOrOutOfMemory([this]() -> CanvasResult {
        CanvasResult result = Canvas::Create(Width(), Height());
        if (!result) return result;
        Canvas& out = *result;
        ForEachRowRange(out.height, out.width, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                Row(y, 0, out.width, &out.At(0, y));
        });
        return result;
    });
}

bool SaveRows(const RowSource& rows, const char* path, int depth) {
    // Other depths go through a whole built canvas and its own save.
    if (depth != 24 && depth != 32) {
        CanvasResult built = rows.Build();
        return built && built->SaveAndRelease(path, depth);
    }
    // A built result is a blank canvas, whose resolution is left unset.
    const int width = rows.Width();
    const ImageShape shape{width, rows.Height(), depth, 0, 0};
    return WriteTrueColourFile(path, shape, [&](int y, std::uint8_t* out) {
        StoreRowInStretches(width, depth, out, [&](int begin, int end, Rgba* pixels) {
            rows.Row(y, begin, end, pixels);
        });
    });
}

void StoreRowInStretches(int width, int depth, std::uint8_t* out,
                         const std::function<void(int begin, int end, Rgba* pixels)>& make) {
    // A row 1200 wide at 24 bits is made as [0, 512), [512, 1024) and [1024, 1200), stored at byte
    // offsets 0, 1536 and 3072.
    const auto store = depth == 24 ? &StoreFileRow<3> : &StoreFileRow<4>;
    const std::size_t bytes = depth == 24 ? 3 : 4;
    // A row is made a stretch at a time on the stack, then stored.
    std::array<Rgba, 512> stretch;
    for (int x = 0; x < width; x += static_cast<int>(stretch.size())) {
        const int end = std::min(width, x + static_cast<int>(stretch.size()));
        make(x, end, stretch.data());
        store(stretch.data(), static_cast<std::size_t>(end - x),
              out + static_cast<std::size_t>(x) * bytes);
    }
}

}  // namespace bmpfx
