// The tone stages of a chain.
#include <bmpfx/effects/tone.h>

#include "in_place_stage.h"

namespace bmpfx::stages {

Stage Brightness(double factor) {
    return InPlaceStage(StageNeed::kRow, [factor](Canvas& c) { c.AdjustBrightness(factor); });
}

Stage Contrast(double amount) {
    return InPlaceStage(StageNeed::kRow, [amount](Canvas& c) { c.AdjustContrast(amount); });
}

Stage Saturation(double amount) {
    return InPlaceStage(StageNeed::kRow,
                        [amount](Canvas& c) { return c.AdjustSaturation(amount); });
}

Stage Negate() {
    return InPlaceStage(StageNeed::kRow, [](Canvas& c) { c.Negate(); });
}

Stage Isolate(int channel) {
    return InPlaceStage(StageNeed::kRow, [channel](Canvas& c) { c.IsolateChannel(channel); });
}

Stage Noise(double amount) {
    // The draws run down the columns: no row is finished before the last.
    return InPlaceStage(StageNeed::kWhole, [amount](Canvas& c) { c.AddNoise(amount); });
}

}  // namespace bmpfx::stages
