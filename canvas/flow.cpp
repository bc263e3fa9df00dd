/*
 * Carries an image through a series of stages in the cheapest form the stages so far allow: a file
 * not yet read whole, with channel tables and row maps held back for its rows; a row source that
 * makes each row on demand; a bitmap as loaded; or a whole canvas. Width and Height report
 * whichever form is current. Load and MakeWhole turn the held-back work into a bitmap or canvas
 * only when a stage needs the whole image. The save paths write a file or row source straight to
 * disk without building it. Release then drops every form.
 */
#include <bmpfx/canvas/flow.h>

#include <algorithm>
#include <utility>

#include "bmp/row_file.h"
#include "canvas/row_source.h"
#include "parallel/for_each_range.h"
#include "row_map_chain.h"

namespace bmpfx {
namespace {

void MapPixel(BgraPixel& p, const ChannelTables& tables) {
    p = BgraPixel{tables.b[p.blue], tables.g[p.green], tables.r[p.red], tables.a[p.alpha]};
}

// How a file's rows are made: the tables held back for them changing each row
// as it is decoded, then the maps held back after them, if any.
struct FileRowsPlan {
    RowFileOutput output;
    PixelChange change;
    RowMake make;
};

// Starts from the whole file at `depth`, with no change and no make. A change is added only when
// tables are held back. With a chain, the output takes the chain's size, source rows and kind, so
// the writer asks for exactly the rows the maps read.
FileRowsPlan PlanFileRows(const BmpRowFile& file, const std::optional<ChannelTables>& tables,
                          const RowMapChain* chain, int depth) {
    FileRowsPlan plan{WholeImageAt(file, depth), {}, {}};
    if (tables) {
        // The change refers to the caller's tables rather than copying them, so the plan must not
        // outlive them.
        plan.change = [&tables = *tables](BgraPixel* pixels, std::size_t count) {
            std::for_each_n(pixels, count, [&tables](BgraPixel& p) { MapPixel(p, tables); });
        };
    }
    if (chain == nullptr) return plan;
    plan.output.width = chain->Width();
    plan.output.height = chain->Height();
    plan.output.sourceRow = [chain](int y) { return chain->SourceRow(y); };
    plan.output.newImage = chain->NewImage();
    // The decoded row as a canvas holds it, where the first map needs it,
    // after the chain's own work.
    plan.output.workPixels = chain->WorkPixels() + static_cast<std::size_t>(file.Width());
    plan.make = [chain](int y, const BgraPixel* row, Rgba* work) {
        // A null row stands for a result row made from no row of the file (SourceRow -1), which
        // the chain makes with no source.
        return row == nullptr ? chain->Run(y, nullptr, work) : chain->RunDecoded(y, row, work);
    };
    return plan;
}

// The failure of a stage that loads a file's rows which could not be read.
StageFailure CannotRead(const RowReadFailure& failure) {
    // Only a memory failure keeps its kind; every other read failure becomes an error.
    const auto kind = failure.kind == RowReadFailure::Kind::kMemory ? StageFailure::Kind::kMemory
                                                                    : StageFailure::Kind::kError;
    return StageFailure{kind, "cannot read the image: " + Describe(failure)};
}

}  // namespace

// Rounds the byte count up to whole mebibytes: 1048577 bytes gives (1048577 + 1048575) >> 20 = 2.
std::string NotEnoughMemory(std::int64_t width, std::int64_t height) {
    const std::int64_t mebibytes =
        (width * height * std::int64_t{sizeof(BgraPixel)} + (1 << 20) - 1) >> 20;
    return "not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) +
           " image (" + std::to_string(mebibytes) + " MiB)";
}

// The flag marks loaded_ as the current form; without it, Width, Height and the savers would read
// canvas_.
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

// The file is not read here; Load or a save reads its rows later, with whatever tables and maps
// are held back by then.
Flow Flow::FromFile(std::shared_ptr<const BmpRowFile> file) {
    Flow flow;
    flow.file_ = std::move(file);
    return flow;
}

Flow::Flow(Flow&&) noexcept = default;
Flow& Flow::operator=(Flow&&) noexcept = default;
Flow::~Flow() = default;

// A row source is checked first as the newest result; a file with held-back maps has the size of
// the last of them.
int Flow::Width() const {
    if (rows_) return rows_->Width();
    if (file_) return fileMaps_.empty() ? file_->Width() : fileMaps_.back()->Width();
    return holdsLoaded_ ? loaded_.Width() : canvas_.width;
}

int Flow::Height() const {
    if (rows_) return rows_->Height();
    if (file_) return fileMaps_.empty() ? file_->Height() : fileMaps_.back()->Height();
    return holdsLoaded_ ? loaded_.Height() : canvas_.height;
}

// Null once a row source stands over the bitmap or the bitmap has become a canvas.
const Bitmap* Flow::Loaded() const {
    return holdsLoaded_ && !rows_ ? &loaded_ : nullptr;
}

// Does nothing without a file. A chain that makes a new image is streamed straight into a canvas.
// Otherwise the file is read whole into loaded_, its tables are applied to the bitmap, and any
// in-place maps then run over the canvas.
std::optional<StageFailure> Flow::Load() {
    if (!file_) return std::nullopt;
    if (!fileMaps_.empty()) {
        // A new image is made straight from the rows it needs: the file is
        // never held whole beside it.
        const RowMapChain chain(fileMaps_, file_->Width());
        if (chain.NewImage()) {
            CanvasResult made = Canvas::Create(chain.Width(), chain.Height());
            if (!made) {
                return StageFailure{StageFailure::Kind::kMemory,
                                    NotEnoughMemory(chain.Width(), chain.Height())};
            }
            const FileRowsPlan plan = PlanFileRows(*file_, fileTables_, &chain, 32);
            Canvas& canvas = *made;
            std::optional<RowReadFailure> readFailure;
            if (!MakeRowFileRows(
                    *file_, plan.output, plan.change, plan.make,
                    [&canvas](int y, const Rgba* row) {
                        // The made row holds canvas.width pixels, the chain's width, as the canvas
                        // was created.
                        std::copy_n(row, canvas.width, &canvas.At(0, y));
                    },
                    &readFailure)) {
                // Nothing but memory for its rows fails without a read failure.
                return CannotRead(
                    readFailure.value_or(RowReadFailure{RowReadFailure::Kind::kMemory}));
            }
            // The held-back work now lives in the canvas; dropping it keeps Width and Height from
            // reporting the file.
            file_.reset();
            fileTables_.reset();
            fileMaps_.clear();
            canvas_ = std::move(canvas);
            return std::nullopt;
        }
    }
    // A memory failure here is reported with the file's own size.
    if (const auto failure = file_->ReadWhole(loaded_)) {
        if (failure->kind == RowReadFailure::Kind::kMemory) {
            return StageFailure{StageFailure::Kind::kMemory,
                                NotEnoughMemory(file_->Width(), file_->Height())};
        }
        return CannotRead(*failure);
    }
    file_.reset();
    holdsLoaded_ = true;
    // file_ is reset and holdsLoaded_ set first, so this call maps the loaded pixels instead of
    // holding the tables back again.
    if (fileTables_) MapLoadedChannels(*fileTables_);
    fileTables_.reset();
    if (fileMaps_.empty()) return std::nullopt;
    // The chain keeps a reference to its maps, so they are moved into a local that outlives it.
    // The clear leaves the moved-from member certainly empty. With file_ gone, the Load inside
    // MakeWhole returns at once.
    const RowMaps maps = std::move(fileMaps_);
    fileMaps_.clear();
    const RowMapChain chain(maps, loaded_.Width());
    const int width = chain.Width();
    const int height = chain.Height();
    // The image changed in place: its canvas keeps the bitmap it was loaded
    // from, as the stages' own runs on it do.
    if (auto failure = MakeWhole()) return failure;
    ForEachRowRange(height, width, [&](int begin, int end) {
        // Each range has its own work, kept apart from the canvas row Run reads.
        std::vector<Rgba> work(chain.WorkPixels());
        for (int y = begin; y < end; ++y) {
            Rgba* const row = &canvas_.At(0, y);
            // Run leaves its result in work, so the row can be overwritten once Run has returned.
            std::copy_n(chain.Run(y, row, work.data()), width, row);
        }
    });
    return std::nullopt;
}

// Only a file not yet read can hold maps back; otherwise the map is refused.
bool Flow::MapFileRows(std::shared_ptr<const RowMap> map) {
    if (!file_) return false;
    fileMaps_.push_back(std::move(map));
    return true;
}

bool Flow::MapLoadedChannels(const ChannelTables& tables) {
    // With a file, the tables are held back. They are fused into fileTables_ while no maps are
    // held; otherwise they are appended after the maps, whose result they must act on.
    if (file_) {
        if (fileMaps_.empty()) {
            // Composed tables give each byte what the tables in turn give it.
            fileTables_ = fileTables_ ? Then(*fileTables_, tables) : tables;
        } else {
            // With file_ still set, Width() and Height() are the last map's size.
            AppendTables(fileMaps_, Width(), Height(), tables);
        }
        return true;
    }
    // A canvas or a row source cannot take tables here.
    if (Loaded() == nullptr) return false;
    ForEachElement(loaded_.pixels.data(), static_cast<std::int64_t>(loaded_.pixels.size()),
                   [&tables](BgraPixel& p) { MapPixel(p, tables); });
    return true;
}

// Out of memory keeps its kind. An empty trimmed result gets its own message; every other error
// gets its description.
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

// Loads the file if one is held, then builds the row source or converts the bitmap, so that
// canvas_ is the current form afterwards.
std::optional<StageFailure> Flow::MakeWhole() {
    if (auto failure = Load()) return failure;
    if (rows_) {
        CanvasResult built = rows_->Build();
        if (!built) return Failed(rowsName_, built.error());
        rows_.reset();
        // The rows replace the loaded bitmap, so it is dropped rather than kept beside the built
        // canvas.
        loaded_ = Bitmap();
        holdsLoaded_ = false;
        canvas_ = std::move(*built);
    } else if (holdsLoaded_) {
        // The size is read before the bitmap is moved, for the message if the conversion fails.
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
    // The loaded-from bitmap is dropped before build runs, so build works from the canvas pixels
    // alone.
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
    // The name labels the failure if MakeWhole later fails to build these rows.
    rowsName_ = name;
    rows_ = std::move(rows);
}

bool Flow::SaveFileRows(const char* path, int depth, bool ownPalette,
                        std::string* readFailure) const {
    // A file must be held here. The chain must live until the write ends, as the plan's lambdas
    // point at it.
    std::optional<RowMapChain> chain;
    if (!fileMaps_.empty()) chain.emplace(fileMaps_, file_->Width());
    FileRowsPlan plan = PlanFileRows(*file_, fileTables_, chain ? &*chain : nullptr, depth);
    plan.output.ownPalette = ownPalette;
    std::optional<RowReadFailure> failure;
    const bool written = WriteRowFile(*file_, path, plan.output, plan.change, plan.make, &failure);
    // A write can fail with no read failure, leaving readFailure untouched.
    if (failure && readFailure != nullptr) *readFailure = Describe(*failure);
    return written;
}

bool Flow::SaveAndRelease(const char* path, int depth, std::string* readFailure) {
    bool saved = false;
    // Each form saves in its own way; the flow is released whether or not the save succeeded.
    if (file_) {
        saved = SaveFileRows(path, depth, false, readFailure);
    } else if (rows_) {
        saved = SaveRows(*rows_, path, depth);
    } else if (holdsLoaded_) {
        // The bytes a canvas of it would save, without the canvas.
        saved = loaded_.SetBitDepth(depth) && loaded_.WriteToFile(path);
    } else {
        saved = canvas_.SaveAndRelease(path, depth);
    }
    Release();
    return saved;
}

bool Flow::SaveAsLoadedAndRelease(const char* path, std::string* readFailure) {
    bool saved = false;
    if (file_) {
        // At the file's own bit depth, with ownPalette set.
        saved = SaveFileRows(path, file_->Shape().BitDepth(), true, readFailure);
    } else if (holdsLoaded_ && !rows_) {
        saved = loaded_.WriteToFile(path);
    } else {
        // Any other form is saved at 24 bits by SaveAndRelease, which releases the flow itself,
        // hence the early return.
        return SaveAndRelease(path, 24);
    }
    Release();
    return saved;
}

// Leaves no file, tables, maps, row source or bitmap, and releases the canvas.
void Flow::Release() {
    file_.reset();
    fileTables_.reset();
    fileMaps_.clear();
    rows_.reset();
    loaded_ = Bitmap();
    holdsLoaded_ = false;
    canvas_.Release();
}

// On success canvas_ is left moved-from; a failure leaves out untouched.
std::optional<StageFailure> Flow::TakeCanvas(Canvas& out) {
    if (auto failure = MakeWhole()) return failure;
    out = std::move(canvas_);
    return std::nullopt;
}

}  // namespace bmpfx
