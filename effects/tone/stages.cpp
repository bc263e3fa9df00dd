// The tone stages of a chain.
#include <bmpfx/effects/tone.h>

#include <memory>

#include "in_place_stage.h"
#include "parallel/for_each_range.h"
#include "point_tables.h"
#include "tone/saturation_rows.h"

namespace bmpfx::stages {
// The lambda captures the tables by value, so the stage keeps its own copy after the caller's
// tables are gone. The same tables are also handed to TableStage.
Stage MapChannels(const ChannelTables& tables) {
    return TableStage(InPlaceStage(StageNeed::kRow,
                                   [tables](Canvas& c) {
                                       Rgba* const pixels = c.pixels.data();
                                       ForEachRange(
                                           c.pixelCount, 1,
                                           [pixels, &tables](std::int64_t begin, std::int64_t end) {
                                               // A copy of its own: the compiler then knows that
                                               // no pixel written changes a table.
                                               const ChannelTables local = tables;
                                               for (std::int64_t i = begin; i < end; ++i)
                                                   pixels[i] = bmpfx::MapChannels(pixels[i], local);
                                           });
                                   }),
                      tables);
}

// Brightness, Contrast, Negate and Isolate each pair the whole-canvas call with tables built from
// the same argument.
Stage Brightness(double factor) {
    return TableStage(
        InPlaceStage(StageNeed::kRow, [factor](Canvas& c) { c.AdjustBrightness(factor); }),
        BrightnessTables(factor));
}

Stage Contrast(double amount) {
    return TableStage(
        InPlaceStage(StageNeed::kRow, [amount](Canvas& c) { c.AdjustContrast(amount); }),
        ContrastTables(amount));
}

// Saturation cannot be reduced to one table per channel, because every channel is blended from the
// pixel's grey. It gets a factory instead, which builds a SaturationRows for the width and height
// it is given. That constructor throws std::bad_alloc when its blends cannot be allocated.
Stage Saturation(double amount) {
    return RowMapStage(
        InPlaceStage(StageNeed::kRow, [amount](Canvas& c) { return c.AdjustSaturation(amount); }),
        [amount](int width, int height) {
            return std::make_shared<SaturationRows>(width, height, amount);
        });
}

// NegateTables maps r, g and b from c to 255 - c and keeps alpha, which matches Canvas::Negate.
Stage Negate() {
    return TableStage(InPlaceStage(StageNeed::kRow, [](Canvas& c) { c.Negate(); }), NegateTables());
}

Stage Isolate(int channel) {
    return TableStage(
        InPlaceStage(StageNeed::kRow, [channel](Canvas& c) { c.IsolateChannel(channel); }),
        IsolateTables(channel));
}

// This stage has no tables or row form, because which pixel gets which draws depends on the column
// order. It needs the whole canvas.
Stage Noise(double amount) {
    // The draws run down the columns: no row is finished before the last.
    return InPlaceStage(StageNeed::kWhole, [amount](Canvas& c) { c.AddNoise(amount); });
}

}  // namespace bmpfx::stages
