// A stage that changes the canvas it is given in place. Private to the effects.
#pragma once

#include <new>
#include <optional>
#include <type_traits>

#include <bmpfx/canvas/flow.h>

namespace bmpfx {

// Runs `change` on the whole canvas; a change that needs working memory
// reports whether it had it.
template <typename Change>
Stage InPlaceStage(StageNeed need, Change change) {
    return Stage{"", need,
                 [change](Flow& flow) -> std::optional<StageFailure> {
                     if (auto failure = flow.MakeWhole()) return failure;
                     Canvas& canvas = flow.Whole();
                     if constexpr (std::is_same_v<decltype(change(canvas)), bool>) {
                         if (!change(canvas)) {
                             return StageFailure{StageFailure::Kind::kMemory,
                                                 "not enough memory for the operation"};
                         }
                     } else {
                         change(canvas);
                     }
                     return std::nullopt;
                 },
                 std::nullopt};
}

// A stage that is a table per channel: on the loaded bitmap while there is
// no canvas, otherwise `stage`'s own run on the canvas.
inline Stage TableStage(Stage stage, const ChannelTables& tables) {
    stage.run = [onCanvas = std::move(stage.run), tables](Flow& flow) {
        if (flow.MapLoadedChannels(tables)) return std::optional<StageFailure>();
        return onCanvas(flow);
    };
    stage.tables = tables;
    return stage;
}

// A stage whose result can be made a row at a time from the same row of its
// input: held back as the map make(width, height) gives while the image is a
// file's rows, otherwise `stage`'s own run.
template <typename MakeMap>
Stage RowMapStage(Stage stage, MakeMap make) {
    stage.run = [onCanvas = std::move(stage.run), make](Flow& flow) -> std::optional<StageFailure> {
        if (!flow.HoldsFileRows()) return onCanvas(flow);
        try {
            flow.MapFileRows(make(flow.Width(), flow.Height()));
        } catch (const std::bad_alloc&) {
            return StageFailure{StageFailure::Kind::kMemory, "not enough memory for the operation"};
        }
        return std::nullopt;
    };
    return stage;
}

}  // namespace bmpfx
