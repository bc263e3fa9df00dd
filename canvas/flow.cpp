#include <bmpfx/canvas/flow.h>

#include <utility>

#include "canvas/row_source.h"
#include "parallel/for_each_range.h"

namespace bmpfx {

std::string NotEnoughMemory(std::int64_t width, std::int64_t height) {
    const std::int64_t mebibytes =
        (width * height * std::int64_t{sizeof(BgraPixel)} + (1 << 20) - 1) >> 20;
    return "not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) +
           " image (" + std::to_string(mebibytes) + " MiB)";
}

Flow Flow::FromBitmap(Bitmap&& loaded) {
    Flow flow;
    flow.loaded_ = std::move(loaded);
    flow.holdsLoaded_ = true;
    return flow;
}

Flow Flow::FromCanvas(Canvas&& canvas) {
    Flow flow;
    flow.canvas_ = std::move(canvas);
    return flow;
}

Flow::Flow(Flow&&) noexcept = default;
Flow& Flow::operator=(Flow&&) noexcept = default;
Flow::~Flow() = default;

int Flow::Width() const {
    if (rows_) return rows_->Width();
    return holdsLoaded_ ? loaded_.Width() : canvas_.width;
}

int Flow::Height() const {
    if (rows_) return rows_->Height();
    return holdsLoaded_ ? loaded_.Height() : canvas_.height;
}

const Bitmap* Flow::Loaded() const {
    return holdsLoaded_ && !rows_ ? &loaded_ : nullptr;
}

bool Flow::MapLoadedChannels(const ChannelTables& tables) {
    if (Loaded() == nullptr) return false;
    ForEachElement(
        loaded_.pixels.data(), static_cast<std::int64_t>(loaded_.pixels.size()),
        [&tables](BgraPixel& p) {
            p = BgraPixel{tables.b[p.blue], tables.g[p.green], tables.r[p.red], tables.a[p.alpha]};
        });
    return true;
}

StageFailure Flow::Failed(std::string_view name, CanvasError error) {
    const std::string stage(name);
    switch (error) {
        case CanvasError::kNoContent:
            return {StageFailure::Kind::kError,
                    stage +
                        ": the result is entirely opaque white, which trimming cuts away "
                        "completely"};
        case CanvasError::kOutOfMemory:
            return {StageFailure::Kind::kMemory, stage + ": " + Describe(error)};
        default:
            return {StageFailure::Kind::kError, stage + ": " + Describe(error)};
    }
}

std::optional<StageFailure> Flow::MakeWhole() {
    if (rows_) {
        CanvasResult built = rows_->Build();
        if (!built) return Failed(rowsName_, built.error());
        rows_.reset();
        loaded_ = Bitmap();
        holdsLoaded_ = false;
        canvas_ = std::move(*built);
    } else if (holdsLoaded_) {
        const int width = loaded_.Width();
        const int height = loaded_.Height();
        holdsLoaded_ = false;
        CanvasResult made = Canvas::FromBitmap(std::move(loaded_));
        if (!made) return StageFailure{StageFailure::Kind::kMemory, NotEnoughMemory(width, height)};
        canvas_ = std::move(*made);
    }
    return std::nullopt;
}

std::optional<StageFailure> Flow::Replace(std::string_view name,
                                          const std::function<CanvasResult(const Canvas&)>& build) {
    if (auto failure = MakeWhole()) return failure;
    canvas_.bitmap = Bitmap();
    CanvasResult made = build(canvas_);
    if (!made) return Failed(name, made.error());
    canvas_ = std::move(*made);
    return std::nullopt;
}

void Flow::SetRows(std::string_view name, std::shared_ptr<const RowSource> rows) {
    // Rows made from the canvas read its pixels, never the image it was
    // loaded from.
    if (!holdsLoaded_) canvas_.bitmap = Bitmap();
    rowsName_ = name;
    rows_ = std::move(rows);
}

bool Flow::SaveAndRelease(const char* path, int depth) {
    bool saved = false;
    if (rows_) {
        saved = SaveRows(*rows_, path, depth);
    } else if (holdsLoaded_) {
        // The bytes a canvas of it would save, without the canvas.
        saved = loaded_.SetBitDepth(depth) && loaded_.WriteToFile(path);
    } else {
        saved = canvas_.SaveAndRelease(path, depth);
    }
    rows_.reset();
    loaded_ = Bitmap();
    holdsLoaded_ = false;
    canvas_.Release();
    return saved;
}

std::optional<StageFailure> Flow::TakeCanvas(Canvas& out) {
    if (auto failure = MakeWhole()) return failure;
    out = std::move(canvas_);
    return std::nullopt;
}

}  // namespace bmpfx
