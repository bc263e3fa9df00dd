// Brightness, contrast, saturation and channel isolation. Each pixel's new value
// depends on that pixel alone, so the passes run in storage order. Where a
// channel's result depends only on the channel's old value, it is computed once
// per possible byte through the colour operations themselves and looked up.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "canvas/out_of_memory.h"
#include "parallel/for_each_range.h"
#include "point_tables.h"
#include "tone/saturation_rows.h"

namespace bmpfx {
namespace {

// Contrast blends every pixel with this grey. It is 123, not mid-scale 127 or
// 128, and opaque: images already made with the toolkit depend on both.
constexpr Rgba kContrastPivot{123, 123, 123, 255};

template <typename F>
ChannelTable TableOf(F channel) {
    ChannelTable table{};
    for (int c = 0; c < 256; ++c)
        table[c] = channel(static_cast<std::uint8_t>(c));
    return table;
}

bool IsIdentity(const ChannelTable& table) {
    for (int c = 0; c < 256; ++c) {
        if (table[c] != c) return false;
    }
    return true;
}

}  // namespace

ChannelTables BrightnessTables(double factor) {
    const ChannelTable scaled = ScaleTable(factor);
    return ChannelTables{scaled, scaled, scaled, scaled};
}

ChannelTables ContrastTables(double amount) {
    const ChannelTable colour =
        TableOf([&](std::uint8_t c) { return LerpChannel(kContrastPivot.r, c, amount); });
    // Alpha is blended too, from the pivot's opaque 255.
    const ChannelTable alpha =
        TableOf([&](std::uint8_t c) { return LerpChannel(kContrastPivot.a, c, amount); });
    return ChannelTables{colour, colour, colour, alpha};
}

ChannelTables IsolateTables(int channel) {
    ChannelTables tables;
    ChannelTable* const each[4] = {&tables.r, &tables.g, &tables.b, &tables.a};
    for (int k = 0; k < 4; ++k) {
        // Outside 0 to 3 every channel is kept, as IsolateChannel leaves the image.
        const bool keep = channel == k || channel < 0 || channel > 3;
        *each[k] = TableOf([keep](std::uint8_t c) { return keep ? c : std::uint8_t{0}; });
    }
    return tables;
}

void Canvas::AdjustBrightness(double factor) {
    const ChannelTable scaled = ScaleTable(factor);
    if (IsIdentity(scaled)) return;
    ForEachElement(pixels.data(), pixelCount, [&scaled](Rgba& p) {
        p = Rgba{scaled[p.r], scaled[p.g], scaled[p.b], scaled[p.a]};
    });
}

void Canvas::AdjustContrast(double amount) {
    const ChannelTables tables = ContrastTables(amount);
    if (IsIdentity(tables.r) && IsIdentity(tables.a)) return;
    ForEachElement(pixels.data(), pixelCount, [&tables](Rgba& p) { p = MapChannels(p, tables); });
}

void FillGreyBlends(double amount, std::uint8_t* blends) {
    // A function of two bytes, with the grey at most 254: all 255 x 256
    // results are formed once, fewer blends than an image of 150 x 150 needs
    // pixel by pixel.
    for (int grey = 0; grey < 255; ++grey) {
        std::uint8_t* row = blends + static_cast<std::size_t>(grey) * 256;
        for (int c = 0; c < 256; ++c) {
            row[c] =
                LerpChannel(static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(c), amount);
        }
    }
}

SaturationRows::SaturationRows(int width, int height, double amount)
    : width_(width), height_(height), blends_(kGreyBlends) {
    FillGreyBlends(amount, blends_.data());
}

void SaturationRows::MapRow(int, const Rgba* source, Rgba* out) const {
    const std::uint8_t* const blends = blends_.data();
    std::transform(source, source + width_, out, [blends](Rgba p) { return Saturate(p, blends); });
}

bool Canvas::AdjustSaturation(double amount) {
    // Each colour channel becomes LerpChannel(grey, c, amount).
    std::vector<std::uint8_t> blended;
    if (!RunOrOutOfMemory([&] { blended.resize(kGreyBlends); })) return false;
    FillGreyBlends(amount, blended.data());
    // The grey carries the pixel's own alpha, so alpha blends with itself and
    // keeps its value.
    const std::uint8_t* const table = blended.data();
    ForEachElement(pixels.data(), pixelCount, [table](Rgba& p) { p = Saturate(p, table); });
    return true;
}

void Canvas::IsolateChannel(int channel) {
    if (channel < 0 || channel > 3) return;
    const std::uint8_t keepR = channel == 0 ? 0xFF : 0;
    const std::uint8_t keepG = channel == 1 ? 0xFF : 0;
    const std::uint8_t keepB = channel == 2 ? 0xFF : 0;
    const std::uint8_t keepA = channel == 3 ? 0xFF : 0;
    ForEachElement(pixels.data(), pixelCount, [=](Rgba& p) {
        p = Rgba{static_cast<std::uint8_t>(p.r & keepR), static_cast<std::uint8_t>(p.g & keepG),
                 static_cast<std::uint8_t>(p.b & keepB), static_cast<std::uint8_t>(p.a & keepA)};
    });
}

}  // namespace bmpfx
