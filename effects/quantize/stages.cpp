// The quantizing stages of a chain.
#include <bmpfx/effects/quantize.h>

#include <memory>

#include "in_place_stage.h"
#include "point_tables.h"
#include "quantize/ordered_dither_rows.h"

namespace bmpfx::stages {

Stage Posterize(int bits) {
    return TableStage(InPlaceStage(StageNeed::kRow, [bits](Canvas& c) { c.Posterize(bits); }),
                      PosterizeTables(bits));
}

Stage NoiseDither(int bits) {
    return InPlaceStage(StageNeed::kWhole, [bits](Canvas& c) { c.NoiseDither(bits); });
}

Stage OrderedDither(int bits) {
    return RowMapStage(InPlaceStage(StageNeed::kRow, [bits](Canvas& c) { c.OrderedDither(bits); }),
                       [bits](int width, int height) {
                           return std::make_shared<OrderedDitherRows>(width, height, bits);
                       });
}

Stage FloydSteinberg(int bits) {
    // The error carried to the next row orders every row after the one before.
    return InPlaceStage(StageNeed::kWhole, [bits](Canvas& c) { c.FloydSteinbergDither(bits); });
}

}  // namespace bmpfx::stages
