/*
 * Turns operation words such as blur=3 into steps that change a canvas, and runs them in order.
 * kOperations is the single table of names, argument forms, help text and makers. ParseOperation
 * finds a word's entry, checks whether a value is present, and hands the value to the entry's
 * Maker, which validates it and returns a closure or sets the problem. A Step may also carry
 * runLast, used when it ends the chain so the result is made as it is saved, and runAlone, which
 * works from the loaded bitmap. RunSteps begins with a plain save of the canvas, which a runLast
 * may replace.
 */
#include "operations.h"

#include <array>
#include <cstdio>
#include <type_traits>

#include <bmpfx/bitmap/pixel_copy.h>
#include <bmpfx/bitmap/rescale.h>
#include <bmpfx/limits.h>

#include "canvas/row_source.h"
#include "effects/filters/mosaic_rows.h"
#include "effects/geometry/planned_turn.h"
#include "exit_codes.h"
#include "input_file.h"
#include "nearest_name.h"
#include "numbers.h"

namespace bmpfx::cli {
namespace {

using Run = std::function<std::optional<StepFailure>(Canvas&)>;

// Builds the run of one operation from its argument, or sets the problem.
using Maker = Run (*)(std::string_view argument, const ChainOptions&, std::string& problem);
using RunLast = std::function<std::optional<StepFailure>(Canvas&, SaveResult&)>;
// Builds Step::runLast from an argument the operation's Maker took.
using LastMaker = RunLast (*)(std::string_view argument);
using RunAlone = std::function<void(const Bitmap&, SaveResult&)>;
// Builds Step::runAlone likewise.
using AloneMaker = RunAlone (*)(std::string_view argument);

// Family only groups the help. PrintOperationHelp takes the families in value order and indexes
// kFamilyTitles by them, so the enum and the titles must stay aligned.
enum Family { kGeometric, kTone, kQuantize, kFilter };

// makeLast and makeAlone default to null, and ParseOperation then leaves the Step's runLast and
// runAlone empty.
struct OperationInfo {
    std::string_view name;
    std::string_view argument;  // empty for an operation without one
    std::string_view help;
    Maker make;
    Family family;
    LastMaker makeLast = nullptr;
    AloneMaker makeAlone = nullptr;
};

// Returns a null Run, which ParseOperation takes as failure; it then prefixes the word to the
// problem set here.
Run Fail(std::string& problem, std::string text) {
    problem = std::move(text);
    return nullptr;
}

// An in-place operation; one that needs working memory reports whether it had it.
template <typename F>
Run InPlace(F f) {
    // The test is made at compile time: a callable returning bool is read as reporting whether it
    // had memory, and any other callable always succeeds.
    return [f](Canvas& canvas) -> std::optional<StepFailure> {
        if constexpr (std::is_same_v<decltype(f(canvas)), bool>) {
            if (!f(canvas))
                return StepFailure{kExitFileError, "not enough memory for the operation"};
        } else {
            f(canvas);
        }
        return std::nullopt;
    };
}

// The canvas an operation built takes the place of the old one; the toolkit's
// reason is the message when there is none.
std::optional<StepFailure> Replace(Canvas& c, CanvasResult&& result, std::string_view name) {
    // On success the built canvas is moved over the old one, replacing its size, pixels and
    // sampling mode together.
    if (result) {
        c = std::move(*result);
        return std::nullopt;
    }
    // kNoContent gets its own message, for a trim that finds nothing but opaque white.
    if (result.error() == CanvasError::kNoContent) {
        return StepFailure{
            kExitFileError,
            std::string(name) +
                ": the result is entirely opaque white, which trimming cuts away completely"};
    }
    return StepFailure{kExitFileError, std::string(name) + ": " + Describe(result.error())};
}

// Replaces the canvas with the one `build` makes from its pixels. The old
// canvas's bitmap, the image it was loaded from, is let go first: nothing
// reads it again and the new canvas brings its own, so the largest images
// are not held three times over while the new one is built.
template <typename Build>
std::optional<StepFailure> Rebuild(Canvas& c, std::string_view name, Build&& build) {
    c.bitmap = Bitmap();
    return Replace(c, build(), name);
}

// Sizes the program will build: those the reader accepts. Far beyond them
// memory runs out first.
bool TooLarge(const CanvasSize& size) {
    // Applied to the size an operation would produce, before it is built, so an oversized result
    // becomes a step failure instead of an allocation attempt.
    return size.Pixels() > kMaxPixels;
}

// An operation whose argument is one double handed to a canvas operation.
template <auto Operation>
Run DoubleOperation(std::string_view argument, const ChainOptions&, std::string& problem) {
    // DoubleOutOfRange is asked first, so a value that parses only to infinity gets its own
    // message; anything else is "not a number".
    const auto value = ParseDouble(argument);
    if (!value) {
        return Fail(problem,
                    DoubleOutOfRange(argument).value_or("not a number: " + std::string(argument)));
    }
    // (c.*Operation) calls the member named by the template argument, and its return type decides,
    // through InPlace, whether a false result means memory ran out.
    return InPlace([v = *value](Canvas& c) { return (c.*Operation)(v); });
}

// noise: an amount of 0 or more.
Run MakeNoise(std::string_view argument, const ChainOptions&, std::string& problem) {
    const auto amount = ParseDouble(argument);
    // Negative amounts are refused and zero is accepted.
    if (!amount || *amount < 0) {
        return Fail(problem,
                    "the amount must be a number of 0 or more, not " + std::string(argument));
    }
    return InPlace([v = *amount](Canvas& c) { c.AddNoise(v); });
}

// A quantizer: bits per channel, 1 to 8.
template <void (Canvas::*Operation)(int)>
Run BitsOperation(std::string_view argument, const ChainOptions&, std::string& problem) {
    const auto bits = ParseInt(argument);
    if (!bits || *bits < 1 || *bits > 8) {
        return Fail(problem, "bits per channel must be 1 to 8, not " + std::string(argument));
    }
    return InPlace([n = *bits](Canvas& c) { (c.*Operation)(n); });
}

// A convolution: the kernel type, 2 to 5. The toolkit leaves the image as it
// is below 2 and uses the last kernel above 5; the program asks for one of the four.
template <void (Canvas::*Operation)(int)>
Run KernelOperation(std::string_view argument, const ChainOptions&, std::string& problem) {
    const auto kernel = ParseInt(argument);
    if (!kernel || *kernel < 2 || *kernel > 5) {
        return Fail(problem, "the kernel must be 2, 3, 4 or 5, not " + std::string(argument));
    }
    return InPlace([k = *kernel](Canvas& c) { (c.*Operation)(k); });
}

Run MakeDistort(std::string_view argument, const ChainOptions&, std::string& problem) {
    const auto mode = ParseInt(argument);
    if (!mode || *mode < 0 || *mode > 2) {
        return Fail(problem, "distortion mode must be 0, 1 or 2, not " + std::string(argument));
    }
    return [m = *mode](Canvas& c) -> std::optional<StepFailure> {
        // The size is checked before Rebuild lets go of the loaded bitmap, so a refusal leaves the
        // canvas as it was.
        if (TooLarge(*c.DistortedSize(m))) {
            return StepFailure{kExitFileError, "distort=1: the image is too tall"};
        }
        return Rebuild(c, "distort", [&] { return c.Distort(m); });
    };
}

Run MakeSample(std::string_view argument, const ChainOptions&, std::string& problem) {
    std::optional<int> mode;
    // Names and numbers are both accepted, and the range check below applies to either, so
    // "bilinear" and its number give the same mode.
    if (argument == "nearest")
        mode = Nearest;
    else if (argument == "bilinear")
        mode = Bilinear;
    else if (argument == "gaussian")
        mode = Gaussian;
    else
        mode = ParseInt(argument);
    if (!mode || *mode < Nearest || *mode > Gaussian) {
        return Fail(problem,
                    "the sampling mode must be nearest, bilinear, gaussian, 0, 1 or 2, not " +
                        std::string(argument));
    }
    return InPlace([m = *mode](Canvas& c) { c.SetSampleMode(m); });
}

Run MakeIsolate(std::string_view argument, const ChainOptions&, std::string& problem) {
    static constexpr std::array<std::string_view, 4> kNames{"red", "green", "blue", "alpha"};
    std::optional<int> channel;
    for (int i = 0; i < 4; ++i) {
        // Names are compared exactly, so "Red" falls through to ParseInt and is refused.
        if (argument == kNames[i]) channel = i;
    }
    if (!channel) channel = ParseInt(argument);
    if (!channel || *channel < 0 || *channel > 3) {
        return Fail(problem, "the channel must be red, green, blue, alpha or 0 to 3, not " +
                                 std::string(argument));
    }
    return InPlace([ch = *channel](Canvas& c) { c.IsolateChannel(ch); });
}

Run MakeEdges(std::string_view, const ChainOptions&, std::string&) {
    return InPlace([](Canvas& c) { return c.DetectEdges(); });
}

Run MakeMosaic(std::string_view argument, const ChainOptions&, std::string& problem) {
    const auto size = ParseInt(argument);
    // Only a lower bound is checked; any cell size of 1 or more is accepted.
    if (!size || *size < 1) {
        return Fail(problem,
                    "cell size must be a whole number of at least 1, not " + std::string(argument));
    }
    return
        [a = *size](Canvas& c) { return Rebuild(c, "mosaic", [&] { return c.ChannelMosaic(a); }); };
}

// Last in a chain, the mosaic is made a row at a time as it is written.
RunLast MakeMosaicIntoFile(std::string_view argument) {
    // ParseInt is dereferenced unchecked: ParseOperation calls this only after MakeMosaic has
    // accepted the same argument.
    return [a = *ParseInt(argument)](Canvas& c, SaveResult& save) -> std::optional<StepFailure> {
        // The loaded bitmap is let go and save is replaced, so MosaicRows produces rows from the
        // canvas as SaveRows writes them. The canvas is captured by reference and must outlive the
        // save call.
        c.bitmap = Bitmap();
        save = [&c, a](const char* path, int depth) {
            return SaveRows(MosaicRows(c, a), path, depth);
        };
        return std::nullopt;
    };
}

// Alone in a chain, it is made from the loaded image itself.
RunAlone MakeMosaicFromLoaded(std::string_view argument) {
    // The loaded bitmap is captured by reference, so it must still exist when save is called.
    return [a = *ParseInt(argument)](const Bitmap& loaded, SaveResult& save) {
        save = [&loaded, a](const char* path, int depth) {
            return SaveRows(MosaicRows(loaded, a), path, depth);
        };
    };
}

Run MakeResize(std::string_view argument, const ChainOptions&, std::string& problem) {
    const auto factors = ParseDoubles(argument, 2);
    if (!factors) {
        return Fail(problem, DoublesOutOfRange(argument).value_or(
                                 "resize needs two numbers SX,SY, not " + std::string(argument)));
    }
    const double sx = (*factors)[0];
    const double sy = (*factors)[1];
    return [sx, sy](Canvas& c) -> std::optional<StepFailure> {
        const CanvasSize size = c.ResizedSize(sx, sy);
        // A result that would vanish and one that would be oversized are both refused before
        // Rebuild. Both are reported with kExitUsage, since the factors are what the user must
        // change.
        if (size.width < 1 || size.height < 1 || TooLarge(size)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "resize=%g,%g: a %d x %d image would become %lld x %lld pixels", sx, sy,
                          c.width, c.height, static_cast<long long>(size.width),
                          static_cast<long long>(size.height));
            return StepFailure{kExitUsage, text};
        }
        return Rebuild(c, "resize", [&] { return c.Resize(sx, sy); });
    };
}

std::optional<StepFailure> CheckTurnSize(const Canvas& c) {
    // The turned bound is checked before the rotation is built, so an oversized turn fails without
    // allocating.
    if (TooLarge(c.RotatedBound())) {
        return StepFailure{kExitFileError, "rotate: the image is too large to turn"};
    }
    return std::nullopt;
}

Run MakeRotate(std::string_view argument, const ChainOptions&, std::string& problem) {
    const auto degrees = ParseDouble(argument);
    if (!degrees) {
        return Fail(problem,
                    DoubleOutOfRange(argument).value_or("not an angle: " + std::string(argument)));
    }
    return [d = *degrees](Canvas& c) -> std::optional<StepFailure> {
        if (auto failure = CheckTurnSize(c)) return failure;
        return Rebuild(c, "rotate", [&] { return c.Rotate(d); });
    };
}

// Last in a chain, a turn is planned and then sampled as it is written, never
// held whole.
RunLast MakeRotateIntoFile(std::string_view argument) {
    // The size is checked before the bitmap is let go, so a refusal leaves the canvas whole.
    return [d = *ParseDouble(argument)](Canvas& c, SaveResult& save) -> std::optional<StepFailure> {
        if (auto failure = CheckTurnSize(c)) return failure;
        c.bitmap = Bitmap();
        auto plan = PlannedTurn::Plan(c, d);
        // When no plan can be made, the rotation is built in memory as MakeRotate does; a plan
        // that carries an error is reported through Replace.
        if (!plan) return Replace(c, c.Rotate(d), "rotate");
        if (const auto error = plan->Error()) return Replace(c, *error, "rotate");
        // The plan moves into a shared_ptr because std::function needs a copyable callable and the
        // plan is moved rather than copied.
        save = [plan = std::make_shared<PlannedTurn>(std::move(*plan))](
                   const char* path, int depth) { return plan->Save(path, depth); };
        return std::nullopt;
    };
}

Run MakeTurn(std::string_view argument, const ChainOptions&, std::string& problem) {
    const auto degrees = ParseInt(argument);
    if (!degrees || (*degrees != 90 && *degrees != 180 && *degrees != 270)) {
        return Fail(problem, "the turn must be 90, 180 or 270 degrees (clockwise), not " +
                                 std::string(argument));
    }
    return [d = *degrees](Canvas& c) { return Rebuild(c, "turn", [&] { return c.Turn(d); }); };
}

Run MakeFlip(std::string_view, const ChainOptions&, std::string&) {
    return [](Canvas& c) { return Rebuild(c, "flip", [&] { return c.Flip(); }); };
}

Run MakeFlop(std::string_view, const ChainOptions&, std::string&) {
    return [](Canvas& c) { return Rebuild(c, "flop", [&] { return c.Flop(); }); };
}

Run MakeNegate(std::string_view, const ChainOptions&, std::string&) {
    return InPlace([](Canvas& c) { c.Negate(); });
}

Run MakeTrim(std::string_view, const ChainOptions&, std::string&) {
    return [](Canvas& c) { return Rebuild(c, "trim", [&] { return c.Trim(); }); };
}

Run MakeCrop(std::string_view argument, const ChainOptions&, std::string& problem) {
    const auto box = ParseInts(argument, 4);
    if (!box) {
        return Fail(problem,
                    IntsOutOfRange(argument).value_or(
                        "crop needs four whole numbers X,Y,W,H, not " + std::string(argument)));
    }
    const long long x = (*box)[0], y = (*box)[1], w = (*box)[2], h = (*box)[3];
    return [x, y, w, h](Canvas& c) -> std::optional<StepFailure> {
        // The bounds are summed in long long, so x + w cannot overflow int. For example,
        // crop=90,0,20,10 on a 100 x 50 image gives 90 + 20 = 110 > 100 and is refused as reaching
        // outside.
        if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > c.width || y + h > c.height) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "crop=%lld,%lld,%lld,%lld reaches outside the %d x %d image", x, y, w, h,
                          c.width, c.height);
            return StepFailure{kExitUsage, text};
        }
        return Rebuild(c, "crop", [&] {
            return c.Crop(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                          static_cast<int>(h));
        });
    };
}

// The canvas as a bitmap for the bitmap layer's operations, and back. The
// canvas keeps its sampling mode.
Bitmap TakeBitmap(Canvas& c) {
    // The bitmap member may no longer match the canvas after earlier steps, so it is resized
    // first. Each pixel is then copied from the canvas's RGBA into BGRA order, up to the shorter
    // of the two pixel arrays.
    Bitmap bitmap = std::move(c.bitmap);
    if (bitmap.Width() != c.width || bitmap.Height() != c.height) bitmap.SetSize(c.width, c.height);
    for (std::size_t i = 0; i < c.pixels.size() && i < bitmap.pixels.size(); ++i) {
        const Rgba p = c.pixels[i];
        bitmap.pixels[i] = BgraPixel{p.b, p.g, p.r, p.a};
    }
    return bitmap;
}

std::optional<StepFailure> PutBitmap(Canvas& c, Bitmap&& bitmap, std::string_view name) {
    // FromBitmap makes a fresh canvas, so the mode set by an earlier sample= is saved and
    // restored; it then still applies to the next geometric step.
    const int mode = c.sampleMode;
    if (auto failure = Replace(c, Canvas::FromBitmap(std::move(bitmap)), name)) return failure;
    c.sampleMode = mode;
    return std::nullopt;
}

Run MakeRescale(std::string_view argument, const ChainOptions&, std::string& problem) {
    // "W,640" splits into mode "W" and N 640; with no comma, N is empty and the word is refused.
    const std::size_t comma = argument.find(',');
    const std::string_view mode = argument.substr(0, comma);
    const auto n =
        comma == std::string_view::npos ? std::nullopt : ParseInt(argument.substr(comma + 1));
    if (!ParseRescaleMode(mode) || !n || *n < 1) {
        return Fail(problem,
                    "rescale needs MODE,N with MODE P, W, H or F and N of 1 or more, not " +
                        std::string(argument));
    }
    // ParseRescaleMode is called again for the upper-cased mode, so "w,2" runs as 'W'.
    return [m = *ParseRescaleMode(mode), n = *n](Canvas& c) -> std::optional<StepFailure> {
        // RescaledSize may give no size at all, which is reported as too large, the same as a size
        // beyond kMaxPixels.
        const auto size = RescaledSize(c.width, c.height, m, n);
        if (!size || TooLarge(CanvasSize{size->first, size->second})) {
            return StepFailure{kExitUsage, "rescale: the rescaled image would be too large"};
        }
        Bitmap bitmap = TakeBitmap(c);
        if (!Rescale(bitmap, m, n)) {
            return StepFailure{kExitFileError, "rescale: not enough memory to rescale the image"};
        }
        return PutBitmap(c, std::move(bitmap), "rescale");
    };
}

Run MakePaste(std::string_view argument, const ChainOptions& options, std::string& problem) {
    // SRC may hold commas of its own: X and Y are the last two fields.
    const std::size_t second = argument.rfind(',');
    const std::size_t first = second == std::string_view::npos || second == 0
                                  ? std::string_view::npos
                                  : argument.rfind(',', second - 1);
    if (first == std::string_view::npos || first == 0) {
        return Fail(problem, "paste needs SRC,X,Y, not " + std::string(argument));
    }
    const auto x = ParseInt(argument.substr(first + 1, second - first - 1));
    const auto y = ParseInt(argument.substr(second + 1));
    if (!x || !y) {
        // IntsOutOfRange looks at "X,Y" only, so a coordinate beyond int range gets its own
        // message.
        return Fail(problem,
                    IntsOutOfRange(argument.substr(first + 1))
                        .value_or("X and Y must be whole numbers in " + std::string(argument)));
    }
    return [source = std::string(argument.substr(0, first)), x = *x, y = *y,
            allowTruncated = options.allowTruncated](Canvas& c) -> std::optional<StepFailure> {
        // The source file is read when the step runs, not when the word is parsed, so a missing
        // file fails only at that point in the chain.
        Bitmap pasted;
        if (const auto reason = ReadInputFile(source, pasted, allowTruncated)) {
            return StepFailure{kExitFileError, "paste: " + CannotRead(source, *reason)};
        }
        Bitmap bitmap = TakeBitmap(c);
        // The pasted image's whole extent, columns 0 to width-1 and rows 0 to height-1, is copied
        // with its top-left corner at (x, y) on the canvas bitmap.
        CopyPixelRange(pasted, 0, pasted.Width() - 1, 0, pasted.Height() - 1, bitmap, x, y);
        return PutBitmap(c, std::move(bitmap), "paste");
    };
}

// ParseOperation takes the first entry whose name matches, and the help lists each family's
// entries in table order. Only rotate and mosaic have a makeLast, and only mosaic has a makeAlone.
constexpr std::array<OperationInfo, 25> kOperations{{
    {"sample", "M",
     "sampling of the next geometric operation: nearest\n"
     "(the default), bilinear, gaussian or 0 to 2; each\n"
     "distort, resize, rotate, turn, flip, flop, trim,\n"
     "crop and mosaic makes a new image, which\n"
     "samples nearest again",
     MakeSample, kGeometric},
    {"distort", "MODE", "0 sine wave, 1 polar into a square, 2 polar into\nthe same size",
     MakeDistort, kGeometric},
    {"resize", "SX,SY", "scale by SX horizontally and SY vertically", MakeResize, kGeometric},
    {"rescale", "MODE,N", "as the rescale command: bilinear, MODE P, W, H\nor F, N of 1 or more",
     MakeRescale, kGeometric},
    {"rotate", "DEG",
     "turn by DEG degrees (counter-clockwise) and trim;\n"
     "it samples, taking a degree as 3.141592 / 180\n"
     "radians, so a quarter turn gains an edge: for\n"
     "exact turns use turn",
     MakeRotate, kGeometric, MakeRotateIntoFile},
    {"turn", "DEG", "turn exactly by 90, 180 or 270 degrees clockwise", MakeTurn, kGeometric},
    {"flip", "", "mirror top to bottom", MakeFlip, kGeometric},
    {"flop", "", "mirror left to right", MakeFlop, kGeometric},
    {"trim", "",
     "cut away opaque white borders; a 24-bit file has\n"
     "alpha 0, so its white is not opaque and trim keeps it",
     MakeTrim, kGeometric},
    {"crop", "X,Y,W,H", "keep the W x H rectangle at (X, Y)", MakeCrop, kGeometric},
    {"paste", "SRC,X,Y", "copy the image in file SRC in, its top-left corner\nat (X, Y)", MakePaste,
     kGeometric},
    {"brightness", "F", "scale every channel by F", DoubleOperation<&Canvas::AdjustBrightness>,
     kTone},
    {"contrast", "A",
     "blend with grey 123 (alpha 255): 0 grey, 1 unchanged,\nabove 1 more contrast",
     DoubleOperation<&Canvas::AdjustContrast>, kTone},
    {"saturation", "A", "blend with the pixel's grey: 0 grey, 1 unchanged",
     DoubleOperation<&Canvas::AdjustSaturation>, kTone},
    {"negate", "", "each colour channel becomes 255 minus itself; alpha\nis kept", MakeNegate,
     kTone},
    {"isolate", "C", "keep one channel: red, green, blue, alpha (or 0 to 3)", MakeIsolate, kTone},
    {"noise", "AMOUNT", "add random colour noise scaled by AMOUNT (0 or more)", MakeNoise, kTone},
    {"posterize", "N", "reduce red, green and blue to N bits (1 to 8)",
     BitsOperation<&Canvas::Posterize>, kQuantize},
    {"noise-dither", "N", "mix with noise, then reduce to N bits",
     BitsOperation<&Canvas::NoiseDither>, kQuantize},
    {"ordered-dither", "N", "reduce to N bits with a 4 x 4 threshold matrix",
     BitsOperation<&Canvas::OrderedDither>, kQuantize},
    {"floyd-steinberg", "N", "reduce to N bits with error diffusion",
     BitsOperation<&Canvas::FloydSteinbergDither>, kQuantize},
    {"blur", "K", "blur with kernel K: 2 box, 3 gauss 3 x 3, 4 centre\n4 x 4, 5 binomial 5 x 5",
     KernelOperation<&Canvas::Blur>, kFilter},
    {"sharpen", "K", "sharpen against the blur with kernel K (2 to 5)",
     KernelOperation<&Canvas::Sharpen>, kFilter},
    {"edges", "", "Laplacian edge detection", MakeEdges, kFilter},
    {"mosaic", "A", "diamond cells of size A (1 or more) showing single\nchannels", MakeMosaic,
     kFilter, MakeMosaicIntoFile, MakeMosaicFromLoaded},
}};

// Indexed by Family value, from kGeometric at 0 to kFilter at 3.
constexpr std::array<std::string_view, 4> kFamilyTitles{
    "Geometry:", "Tone:",
    "Quantizing (to 1 to 8 bits per channel; at 1 bit the dithers come out brighter\n"
    "than the image):",
    "Filters:"};

// "unknown operation: blurr (did you mean blur?)" when a name is close.
std::string UnknownOperation(std::string_view name) {
    std::vector<std::string_view> names;
    for (const OperationInfo& op : kOperations)
        names.push_back(op.name);
    return "unknown operation: " + std::string(name) + DidYouMean(name, names);
}

}  // namespace

std::optional<Step> ParseOperation(std::string_view word, const ChainOptions& options,
                                   std::string& problem) {
    // An empty word is caught first; otherwise it would reach the end and be reported as having no
    // name before an = sign it does not have.
    if (word.empty()) {
        problem = "an operation is empty (\"\"); give a name such as blur=3";
        return std::nullopt;
    }
    // Only the first '=' splits the word, so "paste=a=b.bmp,1,2" keeps "a=b.bmp,1,2" as its
    // argument.
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    for (const OperationInfo& op : kOperations) {
        if (op.name != name) continue;
        const bool hasArgument = equals != std::string_view::npos;
        if (op.argument.empty() && hasArgument) {
            problem = std::string(name) + " takes no value";
            return std::nullopt;
        }
        if (!op.argument.empty() && !hasArgument) {
            problem = std::string(name) + " needs a value: " + std::string(name) + "=" +
                      std::string(op.argument);
            return std::nullopt;
        }
        // "blur=" has an argument, but an empty one; it is refused here rather than passed to the
        // maker.
        if (hasArgument && equals + 1 == word.size()) {
            problem = std::string(name) + " has an empty value: " + std::string(name) + "=" +
                      std::string(op.argument);
            return std::nullopt;
        }
        Run run =
            op.make(hasArgument ? word.substr(equals + 1) : std::string_view(), options, problem);
        if (!run) {
            problem = std::string(word) + ": " + problem;
            return std::nullopt;
        }
        const std::string_view argument = hasArgument ? word.substr(equals + 1) : "";
        // makeLast and makeAlone run only after make has succeeded, so they can treat the argument
        // as already valid.
        return Step{std::string(word), std::move(run),
                    op.makeLast != nullptr ? op.makeLast(argument) : nullptr,
                    op.makeAlone != nullptr ? op.makeAlone(argument) : nullptr};
    }
    problem = name.empty() ? "an operation has no name before its = sign: " + std::string(word)
                           : UnknownOperation(name);
    return std::nullopt;
}

std::optional<std::vector<Step>> ParseOperations(std::span<const std::string> words,
                                                 const ChainOptions& options,
                                                 std::string& problem) {
    std::vector<Step> steps;
    // Parsing stops at the first bad word; problem then holds its message and no steps are
    // returned.
    for (const std::string& word : words) {
        auto step = ParseOperation(word, options, problem);
        if (!step) return std::nullopt;
        steps.push_back(std::move(*step));
    }
    return steps;
}

std::optional<StepFailure> RunSteps(std::span<const Step> steps, Canvas& canvas, SaveResult& save) {
    // The default save writes the canvas as the chain leaves it; a final step's runLast may
    // replace it. The canvas is captured by reference and must outlive the save call.
    save = [&canvas](const char* path, int depth) { return canvas.SaveAndRelease(path, depth); };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const bool last = i + 1 == steps.size();
        // runLast is used only for the final step that has one; every other step runs through run.
        // The first failure ends the chain, and later steps never run.
        if (auto failure = last && step.runLast ? step.runLast(canvas, save) : step.run(canvas)) {
            return failure;
        }
    }
    return std::nullopt;
}

void PrintOperationHelp() {
    std::printf("\nOperations, run in the order given:\n");
    for (std::size_t family = 0; family < kFamilyTitles.size(); ++family) {
        std::printf("\n%.*s\n", static_cast<int>(kFamilyTitles[family].size()),
                    kFamilyTitles[family].data());
        for (const OperationInfo& op : kOperations) {
            // Each family pass scans the whole table and keeps only that family's entries.
            if (op.family != static_cast<Family>(family)) continue;
            std::string left(op.name);
            if (!op.argument.empty()) left.append("=").append(op.argument);
            // Continuation lines of a help text line up under its first.
            std::string help(op.help);
            // Each newline gets 25 spaces after it, the width of "  %-22s " (2 + 22 + 1), so
            // continuation lines line up under the first. The search resumes at at + 1, inside the
            // inserted spaces, which hold no newline.
            for (std::size_t at = help.find('\n'); at != std::string::npos;
                 at = help.find('\n', at + 1))
                help.insert(at + 1, 25, ' ');
            std::printf("  %-22s %s\n", left.c_str(), help.c_str());
        }
    }
}

}  // namespace bmpfx::cli
