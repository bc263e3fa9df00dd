// Colour arithmetic. Every effect computes through these operations, so their
// rounding and saturation decide the exact bytes of every output image.
// Floating-point work is in double precision unless a function says single.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include <bmpfx/canvas/rgba.h>

namespace bmpfx {

// r, g, b become the low 8 bits of the ints; alpha is unchanged.
void SetRgb(Rgba& color, int r, int g, int b);
// Each double is truncated toward zero, then clamped to 0..255.
void RgbFromDoubles(Rgba& color, double r, double g, double b);
void RgbaFromDoubles(Rgba& color, double r, double g, double b, double a);

// One draw of the C library's rand(), reduced modulo 256. Never seeded here.
// Inline, as the noise effects make four draws a pixel.
inline int RandomByte() {
    return std::rand() % 256;
}
// Four draws: the first becomes alpha, then blue, green and red.
inline Rgba RandomColor() {
    Rgba c;
    c.a = static_cast<std::uint8_t>(RandomByte());
    c.b = static_cast<std::uint8_t>(RandomByte());
    c.g = static_cast<std::uint8_t>(RandomByte());
    c.r = static_cast<std::uint8_t>(RandomByte());
    return c;
}

// floor(c * factor + 0.5), clamped to 0..255.
std::uint8_t ScaleChannel(std::uint8_t c, double factor);
// floor(((1 - t) * a + b * t) + 0.5), clamped to 0..255.
std::uint8_t LerpChannel(std::uint8_t a, std::uint8_t b, double t);
// (76 r + 150 g + 29 b) >> 8; white gives 254.
int Luma(Rgba color);

// Per channel, alpha included: sum capped at 255.
Rgba AddSaturate(Rgba p, Rgba q);
// Per channel, alpha included: p - q floored at 0.
Rgba SubtractSaturate(Rgba p, Rgba q);
// Per channel, alpha included: the integer product capped at 255 (not divided by 255).
Rgba MultiplySaturate(Rgba p, Rgba q);
// ScaleChannel on all four channels.
Rgba ScaleColor(Rgba p, double factor);
// LerpChannel on all four channels: t = 0 gives p, t = 1 gives q.
Rgba LerpColor(Rgba p, Rgba q, double t);
bool SameColor(Rgba p, Rgba q);
// Reduces r, g, b to n bits and expands them back, in single precision, so
// the top level is 254 at 3 and 6 bits. Alpha becomes 255. n is clamped
// into 1..8.
Rgba Quantize(Rgba p, int n);

// A channel operation over every channel value, for pixel loops.
using ChannelTable = std::array<std::uint8_t, 256>;
// The level Quantize gives each channel value at n bits (r, g and b alike).
ChannelTable QuantizeLevels(int n);
// ScaleChannel(c, factor) for every c.
ChannelTable ScaleTable(double factor);

// A table for each channel, applied together to every pixel.
struct ChannelTables {
    // The tables of red, green, blue and alpha.
    ChannelTable r{}, g{}, b{}, a{};
};
// The tables that give in one look-up what `first` and then `second` give.
ChannelTables Then(const ChannelTables& first, const ChannelTables& second);
// The pixel with each channel through its table.
inline Rgba MapChannels(Rgba p, const ChannelTables& t) {
    return Rgba{t.r[p.r], t.g[p.g], t.b[p.b], t.a[p.a]};
}

// The step between two levels of an n-bit channel, 255 / (255 >> (8 - n)) in
// single precision; n is clamped into 1..8.
float QuantizeStep(int n);

}  // namespace bmpfx
