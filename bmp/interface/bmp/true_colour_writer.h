// Writing a 24- or 32-bit BMP file straight from pixels held elsewhere than a
// Bitmap, with the bytes Bitmap::WriteToFile gives a bitmap of the same shape.
// Private to the toolkit.
#pragma once

#include <cstdint>
#include <functional>

namespace bmpfx {

// What the headers of a file describe.
struct ImageShape {
    int width = 0;
    int height = 0;
    int depth = 24;
    int xPelsPerMeter = 0;  // 0 is stored as 96 dots per inch
    int yPelsPerMeter = 0;
};

// Fills the stored pixel bytes of grid row y (3 or 4 bytes a pixel, blue
// first), leaving the padding alone. Called for several rows at once from
// the toolkit's threads.
using TrueColourRow = std::function<void(int y, std::uint8_t* row)>;

// Writes the file at `path`; false for a depth other than 24 or 32, a shape
// the format cannot hold, or a file that cannot be opened or written whole.
bool WriteTrueColourFile(const char* path, const ImageShape& shape, const TrueColourRow& encode);

// Fills `count` stored rows from stored row `first` on (the file's rows,
// bottom-up), `rowBytes` apart from `rows` on, leaving the padding alone;
// false when it cannot. `slot`, below the slots asked for, names which of
// the bands being made at once this is: a band in the same slot is made only
// after this one is written. Called for several bands at once from the
// toolkit's threads.
using TrueColourBand =
    std::function<bool(int slot, int first, int count, std::uint8_t* rows, std::size_t rowBytes)>;

class Bitmap;

// Writes a file of that shape at any depth the writer stores (1, 4, 8, 16,
// 24 or 32), with the rows made a band at a time, at most `slots` bands at
// once: the headers, then at 1, 4 and 8 bits the palette of `paletteOf` (as
// Bitmap::WriteToFile stores it) and at 16 bits the 5-6-5 masks, then the
// rows. False as WriteTrueColourFile is, and when a band cannot be made.
bool WriteBandedFile(const char* path, const ImageShape& shape, const Bitmap& paletteOf, int slots,
                     const TrueColourBand& encode);

}  // namespace bmpfx
