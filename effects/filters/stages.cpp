// The filter stages of a chain.
#include <bmpfx/effects/filters.h>

#include <memory>

#include "effects/filters/mosaic_rows.h"
#include "in_place_stage.h"

namespace bmpfx::stages {

Stage Blur(int kernel) {
    return InPlaceStage(StageNeed::kWhole, [kernel](Canvas& c) { c.Blur(kernel); });
}

Stage Sharpen(int kernel) {
    return InPlaceStage(StageNeed::kWhole, [kernel](Canvas& c) { c.Sharpen(kernel); });
}

Stage Edges() {
    return InPlaceStage(StageNeed::kWindow, [](Canvas& c) { return c.DetectEdges(); });
}

Stage Mosaic(int cellSize) {
    return Stage{"", StageNeed::kRow,
                 [cellSize](Flow& flow) -> std::optional<StageFailure> {
                     // Made from each of a file's rows as it is decoded, or
                     // straight from the loaded image when no canvas is made of it yet.
                     if (flow.MapFileRows(
                             std::make_shared<MosaicRows>(flow.Width(), flow.Height(), cellSize)))
                         return std::nullopt;
                     if (auto failure = flow.Load()) return failure;
                     if (const Bitmap* loaded = flow.Loaded()) {
                         flow.SetRows("mosaic", std::make_shared<MosaicRows>(*loaded, cellSize));
                         return std::nullopt;
                     }
                     if (auto failure = flow.MakeWhole()) return failure;
                     flow.SetRows("mosaic", std::make_shared<MosaicRows>(flow.Whole(), cellSize));
                     return std::nullopt;
                 },
                 std::nullopt};
}

}  // namespace bmpfx::stages
