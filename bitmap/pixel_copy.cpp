#include <bmpfx/bitmap/pixel_copy.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace bmpfx {
namespace {

bool SameRgb(BgraPixel a, BgraPixel b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The bounds of a copy after clipping. Clipping is done in 64 bits: with
// extreme arguments the differences and sums below leave the int range.
struct Clipped {
    std::int64_t left;
    std::int64_t right;
    std::int64_t firstRow;
    std::int64_t lastRow;
};

// The steps run in this order, and the later ones see the earlier results: the
// destination cut measures from the already raised left column and first row.
Clipped Clip(const Bitmap& source, int left, int right, int rowA, int rowB,
             const Bitmap& destination, int destX, int destY) {
    Clipped c{left, right, std::min(rowA, rowB), std::max(rowA, rowB)};
    if (c.right >= source.Width()) c.right = source.Width() - 1;
    if (c.left < 0) c.left = 0;
    if (c.lastRow >= source.Height()) c.lastRow = source.Height() - 1;
    if (c.firstRow < 0) c.firstRow = 0;
    if (c.right - c.left + destX >= destination.Width()) {
        c.right = c.left + destination.Width() - destX - 1;
    }
    if (c.lastRow - c.firstRow + destY >= destination.Height()) {
        c.lastRow = c.firstRow + destination.Height() - destY - 1;
    }
    return c;
}

void CopyRange(const Bitmap& source, int left, int right, int rowA, int rowB, Bitmap& destination,
               int destX, int destY, std::optional<BgraPixel> transparent) {
    const Clipped c = Clip(source, left, right, rowA, rowB, destination, destX, destY);
    if (c.left > c.right || c.firstRow > c.lastRow) return;
    // After clipping the source rectangle lies inside the source and the copy
    // cannot pass the destination's right or bottom edge, so every index below
    // fits an int. Only a negative destX or destY needs clamping on each write.
    if (destX >= 0 && destY >= 0) {
        const std::size_t sourceStride = static_cast<std::size_t>(source.Width());
        const std::size_t destStride = static_cast<std::size_t>(destination.Width());
        const std::size_t count = static_cast<std::size_t>(c.right - c.left + 1);
        for (std::int64_t y = c.firstRow; y <= c.lastRow; ++y) {
            // Re-derived for every row: with one bitmap on both sides, an earlier
            // row's writes are visible to a later row's reads, pixel by pixel,
            // exactly as single-pixel copies in this order would see them.
            const BgraPixel* from = source.pixels.data() +
                                    static_cast<std::size_t>(y) * sourceStride +
                                    static_cast<std::size_t>(c.left);
            BgraPixel* to = destination.pixels.data() +
                            static_cast<std::size_t>(destY + (y - c.firstRow)) * destStride +
                            static_cast<std::size_t>(destX);
            for (std::size_t k = 0; k < count; ++k) {
                const BgraPixel pixel = from[k];
                if (!transparent || !SameRgb(pixel, *transparent)) to[k] = pixel;
            }
        }
        return;
    }
    for (std::int64_t y = c.firstRow; y <= c.lastRow; ++y) {
        const int toY = static_cast<int>(destY + (y - c.firstRow));
        for (std::int64_t x = c.left; x <= c.right; ++x) {
            const int toX = static_cast<int>(destX + (x - c.left));
            const BgraPixel pixel = source.GetPixel(static_cast<int>(x), static_cast<int>(y));
            if (!transparent || !SameRgb(pixel, *transparent))
                destination.PixelRef(toX, toY) = pixel;
        }
    }
}

}  // namespace

void CopyPixel(const Bitmap& source, int sourceX, int sourceY, Bitmap& destination, int destX,
               int destY) {
    destination.PixelRef(destX, destY) = source.GetPixel(sourceX, sourceY);
}

void CopyPixelTransparent(const Bitmap& source, int sourceX, int sourceY, Bitmap& destination,
                          int destX, int destY, BgraPixel transparent) {
    const BgraPixel pixel = source.GetPixel(sourceX, sourceY);
    if (SameRgb(pixel, transparent)) return;
    destination.PixelRef(destX, destY) = pixel;
}

void CopyPixelRange(const Bitmap& source, int left, int right, int rowA, int rowB,
                    Bitmap& destination, int destX, int destY) {
    CopyRange(source, left, right, rowA, rowB, destination, destX, destY, std::nullopt);
}

void CopyPixelRangeTransparent(const Bitmap& source, int left, int right, int rowA, int rowB,
                               Bitmap& destination, int destX, int destY, BgraPixel transparent) {
    CopyRange(source, left, right, rowA, rowB, destination, destX, destY, transparent);
}

}  // namespace bmpfx
