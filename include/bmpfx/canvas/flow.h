// The image on its way through a chain of stages: the bitmap a file gave, a
// canvas, or rows left to be made as they are needed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

namespace bmpfx {

class BmpRowFile;
class RowMap;
class RowSource;

/// Why a stage of a chain could not run.
struct StageFailure {
    // The kinds of failure: `bmpfx apply` reports kArgument as a usage error
    // (the value does not fit this image), the others as a failure of the file.
    enum class Kind {
        kArgument,  // the stage's value does not fit this image (a crop outside it)
        kMemory,    // the image or the stage's working memory could not be had
        kError,     // anything else: an unreadable file, a result with nothing left
    };
    // The kind, and a message naming what failed and why.
    Kind kind = Kind::kError;
    std::string message;
};

/// What a stage needs of its upstream to make one row of its result.
enum class StageNeed {
    kRow,     // the same row
    kWindow,  // a window of rows around it
    kWhole,   // the whole image
};

/// "not enough memory for a 16384 x 16384 image (1024 MiB)": the memory an
/// image of that size takes.
std::string NotEnoughMemory(std::int64_t width, std::int64_t height);

/// The image a chain works on. It starts as a file's rows, a loaded bitmap or
/// a canvas; a stage that needs the image in memory loads a file's rows; a
/// stage that needs the whole image makes a canvas of it, and a stage whose
/// result can be made a row at a time may leave it so, to be made as it is
/// written or when the next stage needs it whole.
class Flow {
  public:
    /// The canvas of the bitmap is made when a stage first needs it.
    static Flow FromBitmap(Bitmap&& loaded);
    // A canvas, used as it is.
    static Flow FromCanvas(Canvas&& canvas);
    /// The rows of a file, decoded as they are written or when a stage
    /// needs them in memory. Stages that make each row of their result from
    /// one row of their input (tables per channel, saturation, ordered
    /// dither, a crop, a nearest resize, a mirror, a mosaic) are held back
    /// and run on each row as it is decoded.
    static Flow FromFile(std::shared_ptr<const BmpRowFile> file);

    // A flow moves; it is never copied.
    Flow(Flow&&) noexcept;
    Flow& operator=(Flow&&) noexcept;
    ~Flow();

    // The size of the image as it stands, in whichever form it is held.
    int Width() const;
    int Height() const;

    /// Makes the image a canvas, unless it is one; kMemory when it cannot.
    std::optional<StageFailure> MakeWhole();
    /// The canvas, once MakeWhole has succeeded.
    Canvas& Whole() { return canvas_; }
    /// The loaded bitmap while no canvas has been made of it; null after,
    /// and while the image is still a file's rows.
    const Bitmap* Loaded() const;
    /// Loads the image while it is still a file's rows, into the bitmap that
    /// Loaded() gives; kMemory or kError when it cannot.
    std::optional<StageFailure> Load();

    /// Replaces the image with the canvas `build` makes from it; `name`
    /// begins the message of a failure. The image the canvas was loaded from
    /// is let go first: nothing reads it again and the new canvas brings its
    /// own, so the largest images are not held three times over.
    std::optional<StageFailure> Replace(std::string_view name,
                                        const std::function<CanvasResult(const Canvas&)>& build);
    /// While the image is still the loaded bitmap, maps each channel of its
    /// pixels through the tables, with no canvas made, and gives true; while
    /// it is a file's rows, holds the tables back for its rows, and gives
    /// true; false, touching nothing, once it is a canvas or rows.
    bool MapLoadedChannels(const ChannelTables& tables);
    /// Whether the image is still a file's rows, for which MapFileRows holds
    /// maps back.
    bool HoldsFileRows() const { return file_ != nullptr; }
    /// While the image is still a file's rows, holds back `map` after what
    /// is held back for them already, to be made from each row as it is
    /// decoded, and gives true; false, touching nothing, otherwise. The map
    /// is made for an image of the flow's Width() and Height().
    bool MapFileRows(std::shared_ptr<const RowMap> map);
    /// A failure naming the stage for a canvas operation's error.
    static StageFailure Failed(std::string_view name, CanvasError error);

    /// Leaves the result of stage `name` as rows made from the current canvas
    /// or loaded bitmap, which stay as they are until the rows are made. The
    /// image the canvas was loaded from is let go, as by Replace.
    void SetRows(std::string_view name, std::shared_ptr<const RowSource> rows);

    /// Writes the image at `depth` as Canvas::SaveAndRelease does (a loaded
    /// bitmap straight, with no canvas; a file's rows a band at a time,
    /// never held whole); the flow is empty afterwards, whatever the result.
    /// When it fails because a file's rows could not be read as they were
    /// written (the file shrank, the disk failed), `readFailure`, if given,
    /// receives why ("input/output error"); it is left alone otherwise.
    bool SaveAndRelease(const char* path, int depth, std::string* readFailure = nullptr);
    /// Writes the image as its loaded bitmap is written with no depth set:
    /// at the depth it was decoded to and, at 1, 4 and 8 bits, with its own
    /// palette (a file's rows a band at a time). An image that is a canvas
    /// or rows has neither and is written at 24 bits. The flow is empty
    /// afterwards, whatever the result; `readFailure` as for SaveAndRelease.
    bool SaveAsLoadedAndRelease(const char* path, std::string* readFailure = nullptr);
    /// The image as a canvas, taken out of the flow.
    std::optional<StageFailure> TakeCanvas(Canvas& out);

  private:
    Flow() = default;
    // Writes the file's rows with what is held back for them, at `depth` or
    // with `ownPalette` at the depth and palette they are decoded with.
    bool SaveFileRows(const char* path, int depth, bool ownPalette, std::string* readFailure) const;
    // Empties the flow.
    void Release();

    std::shared_ptr<const BmpRowFile> file_;
    // The tables held back for the file's rows as they are decoded, and the
    // maps held back after them, in order.
    std::optional<ChannelTables> fileTables_;
    std::vector<std::shared_ptr<const RowMap>> fileMaps_;
    Bitmap loaded_;
    bool holdsLoaded_ = false;
    Canvas canvas_;
    std::shared_ptr<const RowSource> rows_;
    std::string rowsName_;
};

/// One operation of a chain, ready to run over a flow.
struct Stage {
    std::string word;  // as the chain was written ("blur=3"); empty when built in code
    // What the stage needs of its upstream, and what runs it over a flow: nothing
    // when it succeeds, else why it failed.
    StageNeed need = StageNeed::kWhole;
    std::function<std::optional<StageFailure>(Flow&)> run;
    // For a stage that maps each channel through a table, the tables: what it
    // does, to be fused with the tables of its neighbours.
    std::optional<ChannelTables> tables;
};

}  // namespace bmpfx
