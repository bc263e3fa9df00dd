// The geometric stages of a chain.
#include <bmpfx/effects/geometry.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <bmpfx/bitmap/pixel_copy.h>
#include <bmpfx/bitmap/rescale.h>
#include <bmpfx/limits.h>

#include "bmp/pixel_order.h"
#include "effects/geometry/planned_turn.h"
#include "geometry/crop_rows.h"
#include "geometry/flop_rows.h"
#include "geometry/resize_rows.h"
#include "in_place_stage.h"

namespace bmpfx::stages {
namespace {

using Failure = std::optional<StageFailure>;

// Sizes a stage builds: those the readers accept. Far beyond them memory
// runs out first.
bool TooLarge(const CanvasSize& size) {
    // Only a size above kMaxPixels fails; a size of exactly kMaxPixels pixels passes.
    return size.Pixels() > kMaxPixels;
}

// A side as computed, before it is held in an int: whole where it fits in 64
// bits, else in figures ("6.3e+309", "inf").
std::string SideText(double side) {
    // The 9e18 bound keeps the cast below within the range of long long, whose largest value is
    // about 9.22e18. NaN and infinities fail isfinite and are printed as figures instead, so
    // 1.5e20 becomes "1.5e+20".
    if (std::isfinite(side) && std::fabs(side) < 9e18) {
        // The cast drops any fraction toward zero, so 74000.9 becomes "74000" and 0.37 becomes
        // "0".
        return std::to_string(static_cast<long long>(side));
    }
    char text[32];
    // %.3g keeps three significant figures, which fits in 32 bytes in every case, "-inf" and "nan"
    // included.
    std::snprintf(text, sizeof text, "%.3g", side);
    return text;
}

// "a 37 x 23 image would become 74000 x 46000 pixels, more than the limit of
// 268435456"; without the limit when a side is below 1 instead.
std::string SizeChange(int width, int height, const std::string& newWidth,
                       const std::string& newHeight, bool tooLarge) {
    std::string text = "a " + std::to_string(width) + " x " + std::to_string(height) +
                       " image would become " + newWidth + " x " + newHeight + " pixels";
    // Callers pass false when a side is below 1, so that the message blames the side and not the
    // pixel limit.
    if (tooLarge) text += ", more than the limit of " + std::to_string(kMaxPixels);
    return text;
}

// The sides are already ints here, so whether the limit is named follows TooLarge on that same
// size.
std::string SizeChange(int width, int height, const CanvasSize& size) {
    return SizeChange(width, height, std::to_string(size.width), std::to_string(size.height),
                      TooLarge(size));
}

// A stage that replaces the image with the canvas operation's result.
template <typename Build>
Stage Rebuilding(const char* name, Build build) {
    // The stage needs the whole image and has no channel tables.
    return Stage{"", StageNeed::kWhole,
                 [name, build](Flow& flow) {
                     // The inner lambda takes build by reference. That works because the outer
                     // closure holds its own copy of build for as long as Replace runs.
                     return flow.Replace(name, [&](const Canvas& c) { return build(c); });
                 },
                 std::nullopt};
}

// The canvas as a bitmap for the bitmap layer's operations, and back. The
// bitmap is the one the canvas was loaded from, so its resolution is kept;
// the canvas keeps its sampling mode.
Bitmap TakeBitmap(Canvas& c) {
    // The bitmap is moved out of the canvas, so PutBitmap must put a canvas back into c before c
    // is used again.
    Bitmap bitmap = std::move(c.bitmap);
    // The canvas sides can differ from those of the bitmap it was loaded from, for example after
    // an earlier resize. The bitmap takes the canvas sides first.
    if (bitmap.Width() != c.width || bitmap.Height() != c.height) bitmap.SetSize(c.width, c.height);
    // The loop stops at the shorter of the two pixel arrays. Each pixel is written in the bitmap's
    // BGRA order.
    for (std::size_t i = 0; i < c.pixels.size() && i < bitmap.pixels.size(); ++i) {
        const Rgba p = c.pixels[i];
        bitmap.pixels[i] = ToBgra(p);
    }
    return bitmap;
}

Failure PutBitmap(Canvas& c, Bitmap&& bitmap, const char* name) {
    // FromBitmap builds a fresh canvas and the assignment replaces all of c, so the sampling mode
    // is saved here and put back afterwards.
    const int mode = c.sampleMode;
    CanvasResult made = Canvas::FromBitmap(std::move(bitmap));
    // A canvas that cannot be made is reported under the stage's name.
    if (!made) return Flow::Failed(name, made.error());
    c = std::move(*made);
    c.sampleMode = mode;
    return std::nullopt;
}

}  // namespace

Stage Sample(int mode) {
    // The stage needs the whole image, but only the sampling mode changes. Later resampling stages
    // keep that mode.
    return InPlaceStage(StageNeed::kWhole, [mode](Canvas& c) { c.SetSampleMode(mode); });
}

Stage Distort(int mode) {
    return Stage{"", StageNeed::kWhole,
                 [mode](Flow& flow) -> Failure {
                     // The image must be a canvas before Whole() can be asked for its distorted
                     // size.
                     if (auto failure = flow.MakeWhole()) return failure;
                     const CanvasSize size = *flow.Whole().DistortedSize(mode);
                     // The size is checked before Distort runs, so an oversized result fails
                     // without anything being allocated.
                     if (TooLarge(size)) {
                         return StageFailure{StageFailure::Kind::kError,
                                             "distort=" + std::to_string(mode) + ": " +
                                                 SizeChange(flow.Width(), flow.Height(), size)};
                     }
                     return flow.Replace("distort",
                                         [&](const Canvas& c) { return c.Distort(mode); });
                 },
                 std::nullopt};
}

Stage Resize(double sx, double sy) {
    return Stage{
        "", StageNeed::kWindow,
        [sx, sy](Flow& flow) -> Failure {
            // Window need: the resized size comes from the current sides alone, so no canvas has
            // to exist yet.
            const CanvasSize size = ResizedSize(flow.Width(), flow.Height(), sx, sy);
            // A side below 1 and a size over the limit are both argument errors.
            if (size.width < 1 || size.height < 1 || TooLarge(size)) {
                char word[80];
                std::snprintf(word, sizeof word, "resize=%g,%g: ", sx, sy);
                // The sides as the scale gives them: those held in an int stop at its largest.
                const double width = static_cast<double>(flow.Width()) * sx;
                const double height = static_cast<double>(flow.Height()) * sy;
                return StageFailure{
                    StageFailure::Kind::kArgument,
                    word + SizeChange(flow.Width(), flow.Height(), SideText(width),
                                      SideText(height), size.width >= 1 && size.height >= 1)};
            }
            // A file's rows sample the nearest pixel: a sampling mode is set
            // only on a canvas.
            if (flow.HoldsFileRows()) {
                try {
                    flow.MapFileRows(
                        std::make_shared<NearestResizeRows>(flow.Width(), flow.Height(), sx, sy));
                } catch (const std::bad_alloc&) {
                    return Flow::Failed("resize", CanvasError::kOutOfMemory);
                }
                return std::nullopt;
            }
            // On a canvas, Canvas::Resize does the resampling.
            return flow.Replace("resize", [&](const Canvas& from) { return from.Resize(sx, sy); });
        },
        std::nullopt};
}

Stage Rescale(char mode, int n) {
    return Stage{"", StageNeed::kWhole,
                 [mode, n](Flow& flow) -> Failure {
                     if (auto failure = flow.MakeWhole()) return failure;
                     Canvas& c = flow.Whole();
                     // RescaledSize can give no size at all. That case and an oversized result are
                     // both refused.
                     const auto size = RescaledSize(c.width, c.height, mode, n);
                     if (!size || TooLarge(CanvasSize{size->first, size->second})) {
                         // The message takes the sides as doubles from RescaledSides. The limit is
                         // always named here.
                         const auto [width, height] = RescaledSides(c.width, c.height, mode, n);
                         return StageFailure{
                             StageFailure::Kind::kArgument,
                             "rescale: " + SizeChange(c.width, c.height, SideText(width),
                                                      SideText(height), true)};
                     }
                     Bitmap bitmap = TakeBitmap(c);
                     // Rescaling runs in the bitmap layer. False from it is reported as a lack of
                     // memory.
                     if (!bmpfx::Rescale(bitmap, mode, n)) {
                         return StageFailure{StageFailure::Kind::kMemory,
                                             "rescale: not enough memory to rescale the image"};
                     }
                     return PutBitmap(c, std::move(bitmap), "rescale");
                 },
                 std::nullopt};
}

Stage Rotate(double degrees) {
    return Stage{
        "", StageNeed::kWhole,
        [degrees](Flow& flow) -> Failure {
            if (auto failure = flow.MakeWhole()) return failure;
            // The bound of the turned image is checked before any plan is made.
            const CanvasSize bound = flow.Whole().RotatedBound();
            if (TooLarge(bound)) {
                return StageFailure{StageFailure::Kind::kError,
                                    "rotate: " + SizeChange(flow.Width(), flow.Height(), bound)};
            }
            // The turn is planned, then sampled a band at a time as it
            // is written or built, never held whole twice.
            auto plan = PlannedTurn::Plan(flow.Whole(), degrees);
            // With no plan (a sampling mode that is not white outside the source, or an angle that
            // is no number), the whole turn is built at once by Canvas::Rotate.
            if (!plan) {
                return flow.Replace("rotate", [&](const Canvas& c) { return c.Rotate(degrees); });
            }
            // A plan can carry Rotate's error: kNoContent for an all-white result, or
            // kOutOfMemory.
            if (const auto error = plan->Error()) return Flow::Failed("rotate", *error);
            // The plan becomes the image's rows and reads from the whole canvas, which must stay
            // unchanged while those rows are taken.
            flow.SetRows("rotate", std::make_shared<PlannedTurn>(std::move(*plan)));
            return std::nullopt;
        },
        std::nullopt};
}

Stage Turn(int degrees) {
    // Canvas::Turn accepts only 90, 180 and 270. Any other value gives kUnknownMode.
    return Rebuilding("turn", [degrees](const Canvas& c) { return c.Turn(degrees); });
}

Stage Flip() {
    return Rebuilding("flip", [](const Canvas& c) { return c.Flip(); });
}

Stage Flop() {
    Stage stage = RowMapStage(
        Rebuilding("flop", [](const Canvas& c) { return c.Flop(); }),
        [](int width, int height) { return std::make_shared<FlopRows>(width, height); });
    // RowMapStage keeps the need of the stage it wraps, which Rebuilding sets to kWhole. It is
    // lowered here because flopped rows can be made one row at a time.
    stage.need = StageNeed::kRow;
    return stage;
}

Stage Trim() {
    // Trim keeps the box around every pixel that is not opaque white. A canvas without such pixels
    // fails with kNoContent.
    return Rebuilding("trim", [](const Canvas& c) { return c.Trim(); });
}

Stage Crop(int x, int y, int width, int height) {
    return Stage{"", StageNeed::kRow,
                 [x, y, width, height](Flow& flow) -> Failure {
                     if (width < 1 || height < 1) {
                         char text[160];
                         std::snprintf(text, sizeof text,
                                       "crop=%d,%d,%d,%d: the rectangle is %d x %d pixels; its "
                                       "width and height must be 1 or more",
                                       x, y, width, height, width, height);
                         return StageFailure{StageFailure::Kind::kArgument, text};
                     }
                     // The sums are formed in long long so that large x plus width cannot overflow
                     // int. For example, x = width = 2000000000 gives 4e9, which is compared
                     // correctly.
                     if (x < 0 || y < 0 || static_cast<long long>(x) + width > flow.Width() ||
                         static_cast<long long>(y) + height > flow.Height()) {
                         char text[160];
                         std::snprintf(text, sizeof text,
                                       "crop=%d,%d,%d,%d reaches outside the %d x %d image", x, y,
                                       width, height, flow.Width(), flow.Height());
                         return StageFailure{StageFailure::Kind::kArgument, text};
                     }
                     // The rows outside the window of a file are never decoded.
                     if (flow.MapFileRows(std::make_shared<CropRows>(x, y, width, height)))
                         return std::nullopt;
                     return flow.Replace("crop", [&](const Canvas& from) {
                         return from.Crop(x, y, width, height);
                     });
                 },
                 std::nullopt};
}

Stage Paste(std::string source, int x, int y, ImageReader read) {
    return Stage{"", StageNeed::kWhole,
                 [source = std::move(source), x, y, read = std::move(read)](Flow& flow) -> Failure {
                     Bitmap pasted;
                     // The pasted image is read before the flow is made whole, so an unreadable
                     // source fails without the target being loaded.
                     if (const auto problem = read(source, pasted)) {
                         return StageFailure{StageFailure::Kind::kError, "paste: " + *problem};
                     }
                     if (auto failure = flow.MakeWhole()) return failure;
                     Canvas& c = flow.Whole();
                     Bitmap bitmap = TakeBitmap(c);
                     // The bounds are inclusive, so every column and row of the pasted image is
                     // copied, with its top-left corner placed at (x, y) of the target.
                     CopyPixelRange(pasted, 0, pasted.Width() - 1, 0, pasted.Height() - 1, bitmap,
                                    x, y);
                     return PutBitmap(c, std::move(bitmap), "paste");
                 },
                 std::nullopt};
}

}  // namespace bmpfx::stages
