// The default colour tables and the grey ramps of the indexed depths.
#include <array>

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx {
namespace {

// Takes red, green, blue and stores them blue first, as BgraPixel orders them, with alpha 0.
constexpr BgraPixel Rgb(int red, int green, int blue) {
    return BgraPixel{static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
                     static_cast<std::uint8_t>(red), 0};
}

// Index = 4b + 2g + r; the first eight at half intensity, the last eight at
// full, with light grey in place of the second black.
constexpr std::array<BgraPixel, 16> FourBitTable() {
    std::array<BgraPixel, 16> table{};
    for (int i = 0; i < 16; ++i) {
        // Bit 0 of the index is red, bit 1 green and bit 2 blue. For example, i = 3 gives Rgb(128,
        // 128, 0), and i = 12 gives rule 4 and so Rgb(0, 0, 255).
        const int level = i < 8 ? 128 : 255;
        const int rule = i % 8;
        table[i] = Rgb(level * (rule & 1), level * ((rule >> 1) & 1), level * ((rule >> 2) & 1));
    }
    // Index 8 would otherwise be black a second time (rule 0 at level 255).
    table[8] = Rgb(192, 192, 192);
    return table;
}

constexpr std::array<BgraPixel, 256> EightBitTable() {
    std::array<BgraPixel, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = Rgb(32 * (i % 8), 32 * ((i / 8) % 8), 64 * (i / 64));
    const auto four = FourBitTable();
    // The first eight entries are the 4-bit half-intensity colours. Entries 7 to 9 and 246 to 255
    // are then overwritten.
    for (int i = 0; i < 8; ++i)
        table[i] = four[i];
    table[7] = Rgb(192, 192, 192);
    table[8] = Rgb(192, 220, 192);
    table[9] = Rgb(166, 202, 240);
    table[246] = Rgb(255, 251, 240);
    table[247] = Rgb(160, 160, 164);
    table[248] = Rgb(128, 128, 128);
    table[249] = Rgb(255, 0, 0);
    table[250] = Rgb(0, 255, 0);
    table[251] = Rgb(255, 255, 0);
    table[252] = Rgb(0, 0, 255);
    table[253] = Rgb(255, 0, 255);
    table[254] = Rgb(0, 255, 255);
    table[255] = Rgb(255, 255, 255);
    return table;
}

constexpr std::array<BgraPixel, 2> kOneBitTable{Rgb(0, 0, 0), Rgb(255, 255, 255)};
constexpr std::array<BgraPixel, 16> kFourBitTable = FourBitTable();
constexpr std::array<BgraPixel, 256> kEightBitTable = EightBitTable();

template <std::size_t N>
bool Fill(std::vector<BgraPixel>& palette, const std::array<BgraPixel, N>& table) {
    // Copies only into a palette already sized to the table; any other size returns false and
    // leaves the palette as it was.
    if (palette.size() != N) return false;
    palette.assign(table.begin(), table.end());
    return true;
}

}  // namespace

bool Bitmap::BuildDefaultPalette() {
    switch (bitDepth) {
        case 1:
            return Fill(palette, kOneBitTable);
        case 4:
            return Fill(palette, kFourBitTable);
        case 8:
            return Fill(palette, kEightBitTable);
        default:
            // Depths other than 1, 4 and 8 have no default table.
            return false;
    }
}

bool Bitmap::BuildGrayPalette() {
    if (!IsIndexedDepth(bitDepth)) return false;
    const int n = NumberOfColors();
    // The step spreads the ramp from 0 up to 255. If NumberOfColors gives 16, the step is 255 / 15
    // = 17, so the entries are 0, 17, ..., 255.
    const int step = bitDepth == 1 ? 255 : 255 / (n - 1);
    for (int i = 0; i < n; ++i) {
        const auto level = static_cast<std::uint8_t>(i * step);
        SetColor(i, BgraPixel{level, level, level, 0});
    }
    return true;
}

}  // namespace bmpfx
