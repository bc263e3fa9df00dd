// The point operations that are a table per channel, as tables, so that
// adjacent ones can run as one. Private to the effects.
#pragma once

#include <bmpfx/canvas/color.h>

namespace bmpfx {

// Canvas::AdjustBrightness, AdjustContrast, IsolateChannel, Negate and Posterize.
ChannelTables BrightnessTables(double factor);
ChannelTables ContrastTables(double amount);
ChannelTables IsolateTables(int channel);
ChannelTables NegateTables();
ChannelTables PosterizeTables(int bits);

}  // namespace bmpfx
