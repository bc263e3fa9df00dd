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

}  // namespace bmpfx
