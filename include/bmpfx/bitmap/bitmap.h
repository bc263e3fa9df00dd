// The in-memory bitmap of the file layer: a grid of BgraPixel values, the bit
// depth the image has in a BMP file, a palette at the indexed depths and the
// resolution in pixels per metre.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace bmpfx {

// Why a read gave no image: defined, with its values, by the BMP format's
// <bmpfx/bmp/read_result.h>. The container only passes it on.
enum class ReadResult : int;

// One pixel in memory, and the byte order of a palette entry and of a 32-bit
// pixel in a BMP file.
struct BgraPixel {
    // The channels, 0 to 255.
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t alpha = 0;

    // Equal when all four channels are.
    friend bool operator==(const BgraPixel&, const BgraPixel&) = default;
};

// What every new pixel and every index outside a palette reads as.
inline constexpr BgraPixel kTransparentWhite{255, 255, 255, 0};

// The depths that store palette indices rather than colours.
constexpr bool IsIndexedDepth(int depth) {
    return depth == 1 || depth == 4 || depth == 8;
}

// An image as a BMP file holds it: width x height pixels, rows from the top,
// the depth it is written at (1, 4, 8, 16, 24 or 32 bits), a palette at the
// indexed depths and the resolution. Reading and writing files belong to the
// BMP format (<bmpfx/bmp/format.h>), which defines those members.
class Bitmap {
  public:
    // A 1 x 1 bitmap at 24 bits per pixel with no palette and no resolution.
    Bitmap();
    // Copies depth, size, palette and pixels. The resolution passes through
    // whole dots per inch, so 3780 pixels per metre becomes 3779, and a source
    // whose resolution is unset (0) has 3780 stored into it by the query.
    Bitmap(Bitmap& source);
    Bitmap(const Bitmap&) = delete;
    // A moved-from bitmap is a valid 1 x 1 bitmap at 24 bits.
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(const Bitmap&) = delete;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap() = default;

    // The depth the bitmap is written at, and its size in pixels.
    int BitDepth() const { return bitDepth; }
    int Width() const { return width; }
    int Height() const { return height; }

    // Resizes to w x h with every pixel white and transparent (255, 255, 255, 0);
    // the old pixels are not kept. False, and no change, when a side is below 1
    // or the grid cannot be allocated.
    bool SetSize(int w, int h);
    // Sets the depth; at 1, 4 and 8 bits a fresh default palette replaces any
    // palette held before. False, and no change, for other depths.
    bool SetBitDepth(int depth);

    // Coordinates are clamped into the grid, each axis on its own.
    BgraPixel GetPixel(int x, int y) const { return pixels[Index(x, y)]; }
    BgraPixel& PixelRef(int x, int y) { return pixels[Index(x, y)]; }
    // No range test: the caller keeps 0 <= x < width and 0 <= y < height.
    bool SetPixel(int x, int y, BgraPixel pixel) {
        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)] = pixel;
        return true;
    }

    // Palette entry, or white with alpha 0 for an index outside the palette.
    BgraPixel GetColor(int index) const;
    bool SetColor(int index, BgraPixel color);
    // 2^bitDepth, but 2^24 at 32 bits.
    int NumberOfColors() const;

    // Stores a resolution given in dots per inch as pixels per metre (x 39.37,
    // truncated).
    void SetDotsPerInch(int horizontal, int vertical);
    // Both store 3780 (96 dots per inch) into an unset resolution before reading it.
    int HorizontalDotsPerInch();
    int VerticalDotsPerInch();

    // Fills the palette with the depth's default colours; false, and no change,
    // at a depth without a palette.
    bool BuildDefaultPalette();
    // Fills the palette with evenly spaced greys from black to white (alpha 0);
    // false, and no change, at a depth without a palette.
    bool BuildGrayPalette();

    // Reads a BMP file. On any failure but a wrong signature the bitmap is
    // reset to 1 x 1 at 1 bit per pixel; with a wrong signature it is unchanged.
    // The file's reading and writing belong to the BMP format, which defines
    // these members.
    bool ReadFromFile(const char* path);
    ReadResult Read(const char* path);
    // Reads from an open stream positioned at the start of a BMP file.
    ReadResult Read(std::FILE* stream);
    // Writes the bitmap at its depth. False when the file cannot be opened or
    // any byte of it cannot be written.
    bool WriteToFile(const char* path);
    bool Write(std::FILE* stream);

    // Row codecs: one stored row <-> row y of the grid. Each returns false,
    // touching nothing, when the buffer is too short for the width.
    bool ReadRow1(std::span<const std::uint8_t> row, int y);
    bool ReadRow4(std::span<const std::uint8_t> row, int y);
    bool ReadRow8(std::span<const std::uint8_t> row, int y);
    bool ReadRow24(std::span<const std::uint8_t> row, int y);
    bool ReadRow32(std::span<const std::uint8_t> row, int y);
    bool WriteRow1(std::span<std::uint8_t> row, int y) const;
    bool WriteRow4(std::span<std::uint8_t> row, int y) const;
    bool WriteRow8(std::span<std::uint8_t> row, int y) const;
    bool WriteRow24(std::span<std::uint8_t> row, int y) const;
    bool WriteRow32(std::span<std::uint8_t> row, int y) const;

    // The palette index nearest to the pixel in red, green and blue; the lowest
    // index wins a tie.
    std::uint8_t NearestPaletteIndex(BgraPixel pixel) const;

    // Public fields, as the rest of the layer and the toolkit use them.
    int bitDepth = 24;
    int width = 1;
    int height = 1;
    // The grid, row by row from the top: pixel (x, y) at y * width + x.
    std::vector<BgraPixel> pixels;
    // 2^bitDepth entries at 1, 4 and 8 bits; empty at the other depths.
    std::vector<BgraPixel> palette;
    int xPelsPerMeter = 0;
    int yPelsPerMeter = 0;
    // Optional blocks that no operation fills or reads; never copied.
    std::vector<std::uint8_t> extraBlock1;
    std::vector<std::uint8_t> extraBlock2;

  private:
    void Swap(Bitmap& other) noexcept;
    std::size_t Index(int x, int y) const {
        if (x >= width) x = width - 1;
        if (x < 0) x = 0;
        if (y >= height) y = height - 1;
        if (y < 0) y = 0;
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
};

// base multiplied exponent times in 32-bit arithmetic; 1 for an exponent of 0 or below.
int IntPow(int base, int exponent);

}  // namespace bmpfx
