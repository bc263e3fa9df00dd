#include <bmpfx/canvas/flow.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "bmp/row_file.h"
#include "canvas/row_source.h"
#include "parallel/for_each_range.h"
#include "support/system_error.h"

namespace bmpfx {
namespace {

void MapPixel(BgraPixel& p, const ChannelTables& tables) {
    p = BgraPixel{tables.b[p.blue], tables.g[p.green], tables.r[p.red], tables.a[p.alpha]};
}

}  // namespace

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

Flow Flow::FromFile(std::shared_ptr<const BmpRowFile> file) {
    Flow flow;
    flow.file_ = std::move(file);
    return flow;
}

Flow::Flow(Flow&&) noexcept = default;
Flow& Flow::operator=(Flow&&) noexcept = default;
Flow::~Flow() = default;

int Flow::Width() const {
    if (rows_) return rows_->Width();
    if (file_) return file_->Width();
    return holdsLoaded_ ? loaded_.Width() : canvas_.width;
}

int Flow::Height() const {
    if (rows_) return rows_->Height();
    if (file_) return file_->Height();
    return holdsLoaded_ ? loaded_.Height() : canvas_.height;
}

const Bitmap* Flow::Loaded() const {
    return holdsLoaded_ && !rows_ ? &loaded_ : nullptr;
}

std::optional<StageFailure> Flow::Load() {
    if (!file_) return std::nullopt;
    bool outOfMemory = false;
    errno = 0;
    if (!file_->ReadWhole(loaded_, outOfMemory)) {
        if (outOfMemory) {
            return StageFailure{StageFailure::Kind::kMemory,
                                NotEnoughMemory(file_->Width(), file_->Height())};
        }
        return StageFailure{StageFailure::Kind::kError,
                            "cannot read the image: " + SystemErrorText(errno != 0 ? errno : EIO)};
    }
    file_.reset();
    holdsLoaded_ = true;
    if (fileTables_) MapLoadedChannels(*fileTables_);
    fileTables_.reset();
    if (!fileMap_) return std::nullopt;
    // The result of the map becomes the image, as a canvas.
    const int width = loaded_.Width();
    const int height = loaded_.Height();
    CanvasResult made = Canvas::Create(width, height);
    if (!made) return StageFailure{StageFailure::Kind::kMemory, NotEnoughMemory(width, height)};
    ForEachRowRange(height, width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            fileMap_->MapRow(y, loaded_.pixels.data() + static_cast<std::size_t>(y) * width, 0,
                             width, &made->At(0, y));
        }
    });
    if (mappedTables_) {
        ForEachElement(made->pixels.data(), made->pixelCount,
                       [&tables = *mappedTables_](Rgba& p) { p = MapChannels(p, tables); });
    }
    fileMap_.reset();
    mappedTables_.reset();
    loaded_ = Bitmap();
    holdsLoaded_ = false;
    canvas_ = std::move(*made);
    return std::nullopt;
}

bool Flow::MapFileRows(std::shared_ptr<const RowMap> map) {
    if (!file_ || fileMap_) return false;
    fileMap_ = std::move(map);
    return true;
}

bool Flow::MapLoadedChannels(const ChannelTables& tables) {
    if (file_) {
        // Composed tables give each byte what the tables in turn give it.
        std::optional<ChannelTables>& held = fileMap_ ? mappedTables_ : fileTables_;
        held = held ? Then(*held, tables) : tables;
        return true;
    }
    if (Loaded() == nullptr) return false;
    ForEachElement(loaded_.pixels.data(), static_cast<std::int64_t>(loaded_.pixels.size()),
                   [&tables](BgraPixel& p) { MapPixel(p, tables); });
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
    if (auto failure = Load()) return failure;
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

bool Flow::SaveFileRows(const char* path, int depth) const {
    PixelChange change;
    if (fileTables_) {
        change = [&tables = *fileTables_](BgraPixel* pixels, std::size_t count) {
            std::for_each_n(pixels, count, [&tables](BgraPixel& p) { MapPixel(p, tables); });
        };
    }
    RowEncode encode;
    if (fileMap_) {
        encode = [this, depth](int y, const BgraPixel* row, std::uint8_t* stored) {
            StoreRowInStretches(Width(), depth, stored, [&](int begin, int end, Rgba* pixels) {
                fileMap_->MapRow(y, row, begin, end, pixels);
                if (mappedTables_) {
                    std::for_each(pixels, pixels + (end - begin),
                                  [this](Rgba& p) { p = MapChannels(p, *mappedTables_); });
                }
            });
        };
    }
    return WriteRowFile(*file_, path, depth, change, encode);
}

bool Flow::SaveAndRelease(const char* path, int depth) {
    bool saved = false;
    if (file_ && (depth == 24 || depth == 32)) {
        saved = SaveFileRows(path, depth);
    } else if (file_ && Load()) {
        // Other depths are written from the whole image, which cannot be had.
    } else if (rows_) {
        saved = SaveRows(*rows_, path, depth);
    } else if (holdsLoaded_) {
        // The bytes a canvas of it would save, without the canvas.
        saved = loaded_.SetBitDepth(depth) && loaded_.WriteToFile(path);
    } else {
        saved = canvas_.SaveAndRelease(path, depth);
    }
    file_.reset();
    fileTables_.reset();
    fileMap_.reset();
    mappedTables_.reset();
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
