/*
 * Provides channel arithmetic for Rgba colours, with every result brought into 0..255. The integer
 * operations saturate by clamping. Conversions from double either truncate and clamp, or add 0.5
 * and round down, which rounds halves up. Quantize keeps the top n bits of each channel and
 * spreads those levels back over 0..255. QuantizeLevels and ScaleTable bake these operations into
 * 256-entry tables, and Then composes two sets of tables.
 */
#include <bmpfx/canvas/color.h>

#include <algorithm>

#include "support/truncate.h"

namespace bmpfx {
namespace {

std::uint8_t ClampToByte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Truncates, then clamps: 12.9 gives 12, and anything past 255 gives 255.
std::uint8_t TruncateToByte(double v) {
    return ClampToByte(TruncateToInt(v));
}

// floor(v) converted to int and clamped to 0..255, without the floor: below
// 1 (NaN included) the floor clamps to 0, from 255 up it clamps to 255, and
// in between it equals the truncation.
std::uint8_t RoundedDownToByte(double v) {
    // The test is written as !(v >= 1.0) rather than v < 1.0 so that NaN also takes this branch.
    if (!(v >= 1.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<std::uint8_t>(static_cast<int>(v));
}

int ClampBits(int n) {
    return std::clamp(n, 1, 8);
}

}  // namespace

void SetRgb(Rgba& color, int r, int g, int b) {
    // Keeps only the low 8 bits, so 256 gives 0 and -1 gives 255. Alpha is left as it was.
    color.r = static_cast<std::uint8_t>(r & 0xFF);
    color.g = static_cast<std::uint8_t>(g & 0xFF);
    color.b = static_cast<std::uint8_t>(b & 0xFF);
}

void RgbFromDoubles(Rgba& color, double r, double g, double b) {
    color.r = TruncateToByte(r);
    color.g = TruncateToByte(g);
    color.b = TruncateToByte(b);
}

void RgbaFromDoubles(Rgba& color, double r, double g, double b, double a) {
    RgbFromDoubles(color, r, g, b);
    color.a = TruncateToByte(a);
}

std::uint8_t ScaleChannel(std::uint8_t c, double factor) {
    // Halves round up: 101 x 0.5 is 50.5, plus 0.5 is 51.0, which gives 51.
    return RoundedDownToByte(c * factor + 0.5);
}

std::uint8_t LerpChannel(std::uint8_t a, std::uint8_t b, double t) {
    // t = 0 gives a and t = 1 gives b. With a = 0, b = 255 and t = 0.5, the sum is 127.5 + 0.5,
    // which gives 128.
    return RoundedDownToByte(((1.0 - t) * a + b * t) + 0.5);
}

int Luma(Rgba color) {
    // The weights sum to 255 over 256, so white gives 65025 >> 8, which is 254.
    return (76 * color.r + 150 * color.g + 29 * color.b) >> 8;
}

Rgba AddSaturate(Rgba p, Rgba q) {
    return Rgba{ClampToByte(p.r + q.r), ClampToByte(p.g + q.g), ClampToByte(p.b + q.b),
                ClampToByte(p.a + q.a)};
}

Rgba SubtractSaturate(Rgba p, Rgba q) {
    return Rgba{ClampToByte(p.r - q.r), ClampToByte(p.g - q.g), ClampToByte(p.b - q.b),
                ClampToByte(p.a - q.a)};
}

Rgba MultiplySaturate(Rgba p, Rgba q) {
    // Plain byte products are not scaled back by 255, so 2 x 200 = 400 clamps to 255.
    return Rgba{ClampToByte(p.r * q.r), ClampToByte(p.g * q.g), ClampToByte(p.b * q.b),
                ClampToByte(p.a * q.a)};
}

Rgba ScaleColor(Rgba p, double factor) {
    // ScaleChannel written out, so the four channels stay inline: sampling
    // calls this for every term.
    return Rgba{RoundedDownToByte(p.r * factor + 0.5), RoundedDownToByte(p.g * factor + 0.5),
                RoundedDownToByte(p.b * factor + 0.5), RoundedDownToByte(p.a * factor + 0.5)};
}

Rgba LerpColor(Rgba p, Rgba q, double t) {
    return Rgba{LerpChannel(p.r, q.r, t), LerpChannel(p.g, q.g, t), LerpChannel(p.b, q.b, t),
                LerpChannel(p.a, q.a, t)};
}

bool SameColor(Rgba p, Rgba q) {
    return p == q;
}

float QuantizeStep(int n) {
    // ClampBits keeps n within 1..8, which puts the shift in 0..7. At n = 2 the shift is 6, 255 >>
    // 6 is 3, and the step is 85.
    const int shift = 8 - ClampBits(n);
    return 255.0f / static_cast<float>(255 >> shift);
}

Rgba Quantize(Rgba p, int n) {
    const int shift = 8 - ClampBits(n);
    const float step = QuantizeStep(n);
    // The level times the step is formed in single precision: that product is
    // what makes the top level 254 at 3 and 6 bits.
    const float r = static_cast<float>(p.r >> shift) * step;
    // At n = 2, channel 100 >> 6 is 1, which gives 85, and channel 200 >> 6 is 3, which gives 255.
    const float g = static_cast<float>(p.g >> shift) * step;
    const float b = static_cast<float>(p.b >> shift) * step;
    Rgba result;  // opaque black
    // Only red, green and blue are set, so the input's alpha is dropped in favour of the one Rgba
    // starts with.
    RgbFromDoubles(result, static_cast<double>(r), static_cast<double>(g), static_cast<double>(b));
    return result;
}

ChannelTable QuantizeLevels(int n) {
    ChannelTable table{};
    for (int c = 0; c < 256; ++c) {
        const auto v = static_cast<std::uint8_t>(c);
        // The input is a grey, and Quantize treats every channel alike, so the red result serves
        // as the level for each byte.
        table[c] = Quantize(Rgba{v, v, v, 255}, n).r;
    }
    return table;
}

// Applies `first`, then `second`, channel by channel. For example, a scale table followed by a
// quantize table gives both steps in a single lookup.
ChannelTables Then(const ChannelTables& first, const ChannelTables& second) {
    ChannelTables both;
    for (int c = 0; c < 256; ++c) {
        both.r[c] = second.r[first.r[c]];
        both.g[c] = second.g[first.g[c]];
        both.b[c] = second.b[first.b[c]];
        both.a[c] = second.a[first.a[c]];
    }
    return both;
}

// With factor 2, byte 200 becomes 400.5, which rounds down to 400 and clamps to 255.
ChannelTable ScaleTable(double factor) {
    ChannelTable table{};
    for (int c = 0; c < 256; ++c)
        table[c] = ScaleChannel(static_cast<std::uint8_t>(c), factor);
    return table;
}

}  // namespace bmpfx
