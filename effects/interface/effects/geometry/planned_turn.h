// Canvas::Rotate's trimmed result, planned from the source without being
// sampled, so that it can be written to a file a band at a time instead of
// being held whole. Private to the toolkit.
#pragma once

#include <memory>
#include <optional>

#include <bmpfx/canvas/canvas.h>

#include "canvas/row_source.h"

namespace bmpfx {

class TurnSampler;

class PlannedTurn final : public RowSource {
  public:
    // Plans source.Rotate(degrees). Nothing where that turn samples more than
    // it keeps (a sampling mode that is not white outside the source, or an
    // angle that is no number): Rotate it then. The source must stay as it is
    // while the plan is used.
    static std::optional<PlannedTurn> Plan(const Canvas& source, double degrees);

    PlannedTurn(PlannedTurn&&) noexcept;
    PlannedTurn& operator=(PlannedTurn&&) noexcept;
    ~PlannedTurn() override;

    // Rotate's error, when it has one: kNoContent for a result of nothing but
    // opaque white, kOutOfMemory when even the plan did not fit.
    std::optional<CanvasError> Error() const { return error_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // Columns [begin, end) of row y of the result, as Rotate gives them.
    void Row(int y, int begin, int end, Rgba* out) const override;
    // What Rotate's result, saved with SaveAndRelease(path, depth), writes
    // (see SaveRows). False, and nothing written, for a plan with an error.
    bool Save(const char* path, int depth) const;

  private:
    PlannedTurn() = default;

    std::optional<CanvasError> error_;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<TurnSampler> sampler_;
};

}  // namespace bmpfx
