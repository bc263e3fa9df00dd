// The tone stages of a chain: each changes every pixel in place from that
// pixel alone, as the canvas operation of the same name does
// (<bmpfx/canvas/canvas.h>), apart from Noise, whose draws follow a scan order.
#pragma once

#include <bmpfx/canvas/color.h>
#include <bmpfx/canvas/flow.h>

namespace bmpfx::stages {

// AdjustBrightness(factor) and AdjustContrast(amount) of the canvas.
Stage Brightness(double factor);
Stage Contrast(double amount);
// kMemory when its working memory cannot be had.
Stage Saturation(double amount);
Stage Negate();
// IsolateChannel(channel): 0 red, 1 green, 2 blue, 3 alpha.
Stage Isolate(int channel);
// AddNoise(amount), amount 0 or more.
Stage Noise(double amount);
// Each channel of every pixel through its table. Brightness, Contrast,
// Isolate, Negate and Posterize carry their tables (Stage::tables): a chain
// runs adjacent ones as this one stage of the tables composed (Then), and on
// the loaded bitmap itself while no stage has needed a canvas.
Stage MapChannels(const ChannelTables& tables);

}  // namespace bmpfx::stages
