// The working image of the effect toolkit: row-major Rgba pixels, the sampling
// mode that fractional lookups use, and the Bitmap it is loaded and saved through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/read_result.h>
#include <bmpfx/canvas/kernels.h>
#include <bmpfx/canvas/rgba.h>
#include <bmpfx/limits.h>

namespace bmpfx {

// The sampling mode a canvas holds, as the int the canvas stores.
enum SampleMode : int {
    Nearest = 0,
    Bilinear = 1,
    Gaussian = 2,
};

// The same modes as a scoped enum, for SetSampleMode(Sampling).
enum class Sampling : int {
    kNearest = Nearest,    // the pixel the point falls in
    kBilinear = Bilinear,  // the four pixels around the point, by their areas
    kGaussian = Gaussian,  // the 5 x 5 binomial window around the pixel the point falls in
};

// The blur and sharpen kernels: BoxKernel2, GaussKernel3, CentreKernel4 and
// BinomialKernel5 of <bmpfx/canvas/kernels.h>.
enum class BlurKernel : int {
    kBox2 = 2,
    kGauss3 = 3,
    kCentre4 = 4,
    kBinomial5 = 5,
};

// The channel IsolateChannel keeps.
enum class Channel : int {
    kRed = 0,
    kGreen = 1,
    kBlue = 2,
    kAlpha = 3,
};

// The three distortions of Distort.
enum class Distortion : int {
    kSineWave = 0,      // columns shifted down by a sine of the column; same size
    kPolarSquare = 1,   // the polar mapping into a square of side 2 * height + 1
    kPolarInPlace = 2,  // the polar mapping into the source's own size
};

// The exact turns of Turn, clockwise.
enum class QuarterTurn : int {
    k90 = 90,
    k180 = 180,
    k270 = 270,
};

// Why an operation gave no canvas.
enum class CanvasError : int {
    kBadSize,        // a side below 1: a blank canvas, a crop or a resize to nothing
    kTooLarge,       // more than kMaxCanvasPixels (<bmpfx/limits.h>)
    kOutOfMemory,    // the pixels or the operation's working memory could not be had
    kOutsideCanvas,  // a crop rectangle that reaches outside the canvas
    kNoContent,      // trimming (or rotating into) an image that is all opaque white
    kUnknownMode,    // a distortion mode other than 0, 1 and 2, a turn other than 90, 180, 270
    kUnreadable,     // loading: the file gave no image; the result's readResult() says why
};

// A short English phrase for an error ("the image has no content", ...).
const char* Describe(CanvasError error);

// A width and height as an effect computes them, in 64 bits so that a size
// too large for a canvas can still be told.
struct CanvasSize {
    // The size in pixels.
    std::int64_t width = 0;
    std::int64_t height = 0;

    // width x height, and equality of both sides.
    std::int64_t Pixels() const { return width * height; }
    friend bool operator==(const CanvasSize&, const CanvasSize&) = default;
};

class CanvasResult;
struct BmpReadReport;

/// The working image of the toolkit.
///
/// Nothing here throws or ends the process: every operation that builds a
/// canvas returns a CanvasResult, a canvas or the reason there is none, and
/// the in-place effects that need working memory return false, with the
/// canvas unchanged, when they cannot have it.
///
/// Channel arithmetic is that of <bmpfx/canvas/color.h>: double precision,
/// rounding by floor(v + 0.5) then clamping, truncation toward zero wherever a
/// double becomes an int. Each effect's scan order is part of its result where
/// random draws or in-place neighbour reads make it visible; the contracts
/// below name them.
///
/// Surprises worth knowing:
/// - Pixels read from 24-bit files have alpha 0, so their white is not
///   opaque white: Trim leaves white borders of such images in place (the
///   white a turn adds around an image is opaque, and is trimmed). A blank
///   canvas is (255, 255, 255, 0) for the same reason: all content.
/// - A copy (Copy) shows the image as the source was last loaded or saved,
///   not its current pixels: effects since then are not copied.
/// - Saving converts the pixels into the canvas's bitmap; a Copy after a Save
///   therefore shows the saved image.
class Canvas {
  public:
    // An empty canvas (0 x 0), as after Release; the start of a moved-to value.
    Canvas() = default;

    /// A blank w x h canvas: every pixel (255, 255, 255, 0), sampling Nearest.
    /// Fails with kBadSize for a side below 1, kTooLarge for more than
    /// kMaxCanvasPixels, kOutOfMemory when the pixels cannot be allocated.
    static CanvasResult Create(int width, int height);
    /// Loads a BMP file through the wide reader of <bmpfx/bmp/wide_reader.h>:
    /// run-length, top-down, OS/2 and bit-field files included. A damaged
    /// file (one that ends early) still loads, with the rows that never
    /// arrived left as the reader fills them; pass `report` to learn of it
    /// (report->Damaged()) and of what the file is. Fails with kUnreadable
    /// (readResult() gives the reason) or kOutOfMemory.
    static CanvasResult Load(const char* path, BmpReadReport* report = nullptr);
    /// Takes over a loaded bitmap and fills the pixels from it. Fails only
    /// with kOutOfMemory.
    static CanvasResult FromBitmap(Bitmap&& loaded);
    /// A canvas filled from this canvas's bitmap: the image as it was built,
    /// loaded or last saved, not the current pixels. The sampling mode is not
    /// copied. Fails only with kOutOfMemory.
    CanvasResult Copy() const;

    Canvas(const Canvas&) = delete;
    // A moved-from canvas is empty (0 x 0), as after Release.
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(const Canvas&) = delete;
    Canvas& operator=(Canvas&& other) noexcept;
    ~Canvas() = default;

    // Frees the pixels and the bitmap; the canvas is then empty.
    void Release();
    bool Empty() const { return pixels.empty(); }
    /// Copies the pixels into the bitmap, sets its depth to 24 and writes it.
    /// False for an empty canvas or a file that cannot be written in full.
    bool Save(const char* path);
    /// As Save, at another depth (1, 4, 8, 16, 24 or 32); false for other
    /// depths. At 1, 4 and 8 bits each pixel takes the nearest colour of the
    /// default palette.
    bool SaveAtDepth(const char* path, int depth);
    /// Writes the file SaveAtDepth would write and releases the canvas, as a
    /// program does with its last image: at 24 and 32 bits the pixels go
    /// straight to the file, without the time and memory of passing through
    /// the bitmap. The canvas is empty afterwards, whatever the result.
    bool SaveAndRelease(const char* path, int depth);
    /// A new canvas of w x h holding this one's pixels from (x0, y0).
    /// Fails with kBadSize for a side below 1 and kOutsideCanvas for a
    /// rectangle that reaches outside this canvas.
    CanvasResult Crop(int x0, int y0, int w, int h) const;

    /// Sets the mode Sample uses. Any int is held: one other than 0, 1 and 2
    /// samples opaque black everywhere, also outside the canvas.
    void SetSampleMode(int mode) { sampleMode = mode; }
    void SetSampleMode(Sampling mode) { sampleMode = static_cast<int>(mode); }
    bool Contains(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    // No range test.
    Rgba& At(int x, int y) { return pixels[Offset(x, y)]; }
    const Rgba& At(int x, int y) const { return pixels[Offset(x, y)]; }
    /// The colour at a fractional point in the canvas's sampling mode. Any
    /// point with x < 0, y < 0, x >= width or y >= height (NaN included)
    /// gives opaque white. Nearest truncates both coordinates. Bilinear blends
    /// the 2 x 2 window at the truncated point by the fractions, each of the
    /// four terms scaled and rounded on its own (ScaleColor twice) and added
    /// capped at 255, alpha included; on the last column or row the window
    /// steps back one pixel while the fractions stay measured from the point.
    /// Gaussian sums BinomialKernel5 over the 5 x 5 window from
    /// floor(x - 2.5), floor(y - 2.5), dropping weights outside the canvas
    /// (so borders come out darker), each term rounded on its own; its alpha
    /// is 255. An unknown mode gives opaque black everywhere.
    Rgba Sample(double x, double y) const;

    // ---- Geometric effects: each builds a new canvas and leaves this one
    // unchanged. The result samples Nearest again.

    /// Mode 0 (sine wave): result pixel (j, k) samples (j, k + (h / 2) *
    /// sin(2 * j * 3.141592 / w)), with h / 2 rounded down; same size.
    /// Mode 1 (polar square): a square of side 2h + 1 centred on offset (0, 0);
    /// the offset (i, v) samples row sqrt(v^2 + i^2) and column
    /// ((w / 2) * atan2(v, i)) * 0.3183099524062959 + w / 2, with w / 2
    /// rounded down; 3.141592 and that factor stand where pi and 1 / pi
    /// would, and the results depend on them. In the three known sampling
    /// modes only offsets with a radius below h reach the image; the rest is
    /// opaque white.
    /// Mode 2 (polar in place): the same samples, taken columns outermost,
    /// written into a w x h canvas at (v + h) * w + (i + h); on a canvas
    /// narrower than 2h + 1 later samples overwrite earlier ones, those past
    /// the end are lost, and columns right of 2h stay blank.
    /// Fails with kUnknownMode for any other mode, and as Create does.
    CanvasResult Distort(int mode) const;
    CanvasResult Distort(Distortion mode) const;
    /// The size Distort(mode) builds, or nothing for an unknown mode.
    std::optional<CanvasSize> DistortedSize(int mode) const;

    /// Result pixel (i, j) samples (i / scaleX, j * (1 / scaleY)): no
    /// half-pixel offset, and the vertical coordinate multiplies by the
    /// reciprocal, which can differ from dividing in the last bit. The size is
    /// ResizedSize: each side times its factor, truncated. Fails with kBadSize
    /// when a side truncates below 1 (a zero, negative or NaN factor), and as
    /// Create does.
    CanvasResult Resize(double scaleX, double scaleY) const;
    CanvasSize ResizedSize(double scaleX, double scaleY) const;

    /// Turns the image about its top-left pixel by `degrees` (with row 0 at the
    /// top, a positive angle turns the picture counter-clockwise) and trims the
    /// opaque white around it. The turn is
    /// drawn into a square of side 2R + 1, R the diagonal rounded down, each
    /// pixel sampling the source at offsets computed directly (never
    /// accumulated); a degree is 3.141592 / 180 radians, so 90 degrees is not
    /// quite a quarter turn: Turn gives exact ones. Fails with kNoContent when nothing but opaque
    /// white is left (an all-white image, a non-finite angle, or content lost
    /// between the samples), and as Create does.
    CanvasResult Rotate(double degrees) const;
    /// The turned image in its white surroundings, before the trim. Only the
    /// part that can hold image is built when the sampling mode gives white
    /// outside the canvas; an unknown mode builds the whole square.
    CanvasResult RotateUntrimmed(double degrees) const;
    /// The square a turn is drawn into (side 2R + 1): no result of Rotate or
    /// RotateUntrimmed is larger.
    CanvasSize RotatedBound() const;

    /// The image turned clockwise by 90, 180 or 270 degrees: every pixel
    /// moved whole, alpha included, nothing sampled, added or lost, at every
    /// size. 90 and 270 swap the width and the height. Fails with kUnknownMode
    /// for any other angle, and with kOutOfMemory.
    CanvasResult Turn(int degrees) const;
    CanvasResult Turn(QuarterTurn turn) const;
    /// The image mirrored top to bottom: row y becomes row height - 1 - y.
    /// Exact as Turn is. Fails only with kOutOfMemory.
    CanvasResult Flip() const;
    /// The image mirrored left to right: column x becomes column width - 1 - x.
    /// Exact as Turn is. Fails only with kOutOfMemory.
    CanvasResult Flop() const;

    /// Cuts away the opaque white around the content: the smallest rectangle
    /// holding every pixel that is not (255, 255, 255, 255). White of any
    /// other alpha is content. Fails with kNoContent for a canvas without
    /// content (see HasContent).
    CanvasResult Trim() const;
    // Whether any pixel is other than opaque white.
    bool HasContent() const;

    // ---- Tone and filter effects, in place.

    /// Adds RandomColor() with each channel scaled by `amount` (ScaleChannel)
    /// to every pixel with AddSaturate, alpha included. Four rand() draws per
    /// pixel (alpha, blue, green, red), columns outermost, each top to bottom,
    /// also when the amount adds nothing. The C library's rand() is never
    /// seeded here: a fresh process gives the same result every time.
    void AddNoise(double amount);
    /// Each channel, alpha included, times `factor` (ScaleChannel: rounded and
    /// clamped).
    void AdjustBrightness(double factor);
    /// Each channel blended from the grey (123, 123, 123, 255) toward the pixel
    /// by `amount` (LerpChannel): 0 gives flat grey, 1 the image, above 1 more
    /// contrast. The pivot is 123, not mid-scale, and alpha is blended too,
    /// from 255.
    void AdjustContrast(double amount);
    /// Each colour channel blended from the pixel's Luma grey by `amount`;
    /// 0 gives grey, 1 the image. Alpha is kept. False, with the canvas
    /// unchanged, when working memory cannot be had.
    bool AdjustSaturation(double amount);
    /// Each colour channel c becomes 255 - c; alpha is kept.
    void Negate();
    /// Keeps one channel (0 red, 1 green, 2 blue, 3 alpha) and zeroes the
    /// other three, alpha included. Any other int changes nothing.
    void IsolateChannel(int channel);
    void IsolateChannel(Channel channel) { IsolateChannel(static_cast<int>(channel)); }
    /// Quantize to `bits` per colour channel (clamped into 1..8); alpha
    /// becomes 255. Levels are computed in single precision, so the top level
    /// is 254 at 3 and 6 bits.
    void Posterize(int bits);
    /// Mixes each pixel half and half with RandomColor() (each half rounded,
    /// the sum capped at 255), then quantizes to `bits`; alpha becomes 255.
    /// Four rand() draws per pixel, columns outermost, each top to bottom.
    void NoiseDither(int bits);
    /// Quantizes r, g and b to `bits`, raising each one level where its error
    /// exceeds the threshold of a fixed 4 x 4 matrix at (x mod 4, y mod 4);
    /// alpha is unchanged.
    void OrderedDither(int bits);
    /// Error diffusion to `bits` per channel, rows top to bottom, each left to
    /// right; each pixel's error goes 7/16 right and 3/16, 5/16, 1/16 to the
    /// row below, each share rounded on its own and added capped at 255.
    /// Alpha becomes 255. Where the quantized value is above the pixel, the
    /// error is dropped rather than carried as a negative one, so dithered
    /// images come out brighter than the original, most visibly at 1 bit.
    void FloydSteinbergDither(int bits);
    /// The kernel's weighted sum of the 5 x 5 window around (x, y), stored
    /// into pixel (x, y) and returned. A neighbour outside the canvas is taken
    /// from the centre's own column (or row) on that axis alone, not from the
    /// nearest edge. Each term is rounded on its own (ScaleColor) and added
    /// capped at 255, starting from opaque black, so alpha is 255. A point
    /// outside the canvas changes nothing and gives opaque black.
    Rgba ConvolvePixel(int x, int y, const Kernel& kernel);
    /// Replaces each pixel by ConvolvePixel with the kernel, columns
    /// outermost, in place: later windows read pixels already blurred. Kernel
    /// 2 to 5 as BlurKernel; above 5 acts as 5; below 2 changes nothing.
    void Blur(int kernelType);
    void Blur(BlurKernel kernel) { Blur(static_cast<int>(kernel)); }
    /// Each pixel moved away from its blurred value by half (LerpChannel
    /// with t = 1.5), in the same order and in place as Blur; alpha too,
    /// from a blurred alpha of 255. Kernels as Blur.
    void Sharpen(int kernelType);
    void Sharpen(BlurKernel kernel) { Sharpen(static_cast<int>(kernel)); }
    /// Each inner pixel becomes 8 times itself minus its eight neighbours,
    /// per colour channel, from the unfiltered image, kept to its low eight
    /// bits: flat areas give 0 and strong rims wrap around rather than clamp.
    /// Alpha becomes 0; the one-pixel frame becomes (0, 0, 0, 0), and a canvas
    /// under 3 x 3 becomes all frame. False, with the canvas unchanged, when
    /// working memory cannot be had.
    bool DetectEdges();
    /// A new canvas of the same size cut into diamond cells `cellSize` wide
    /// along x + y and x - y, each showing only red, only green, only blue, or
    /// red and green of the source. Alpha is never written: painted pixels
    /// keep the blank canvas's 0. Only the width bounds the painted cells, so
    /// rows far down a tall canvas stay blank, as does every pixel for a size
    /// below 1. Fails as Create does.
    CanvasResult ChannelMosaic(int cellSize) const;

    // Pixel (x, y) is element x + y * width.
    std::vector<Rgba> pixels;
    int width = 0;
    int height = 0;
    int pixelCount = 0;
    int sampleMode = Nearest;
    // The image the canvas was loaded from or last saved. A canvas built blank
    // leaves it unstored (a 1 x 1 bitmap) until it is saved: its image is known
    // to be all white with alpha 0.
    Bitmap bitmap;

  private:
    std::size_t Offset(int x, int y) const {
        return static_cast<std::size_t>(x) +
               static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    // Sizes the pixels to the bitmap and converts them; false when they
    // cannot be allocated.
    bool FillFromBitmap();
    // The operations' bodies; the public forms turn a failed allocation of
    // working memory into kOutOfMemory.
    CanvasResult BuildResize(double scaleX, double scaleY) const;
    CanvasResult BuildRotateUntrimmed(double degrees) const;
    CanvasResult BuildChannelMosaic(int cellSize) const;
    // Writes the blank pixels in one pass; false when they cannot be
    // allocated.
    bool FillBlank();

    // True while `bitmap` stands for a width x height bitmap of white with
    // alpha 0 at 24 bits that has not been stored.
    bool blankBitmap_ = false;
};

/// A canvas, or the reason there is none. Test it before use: dereferencing
/// a result without a canvas is undefined.
class [[nodiscard]] CanvasResult {
  public:
    // A result holding the canvas, or one holding the error and, for
    // kUnreadable, the reader's reason.
    CanvasResult(Canvas&& canvas) noexcept : canvas_(std::move(canvas)) {}
    CanvasResult(CanvasError error, ReadResult reason = ReadResult::kOk) noexcept
        : error_(error), readResult_(reason) {}

    // Whether there is a canvas, and the canvas itself (only when there is
    // one).
    bool has_value() const { return canvas_.has_value(); }
    explicit operator bool() const { return canvas_.has_value(); }
    Canvas& operator*() & { return *canvas_; }
    const Canvas& operator*() const& { return *canvas_; }
    Canvas&& operator*() && { return std::move(*canvas_); }
    Canvas* operator->() { return &*canvas_; }
    const Canvas* operator->() const { return &*canvas_; }

    // Why there is no canvas; meaningless when there is one.
    CanvasError error() const { return error_; }
    // For kUnreadable: why the file gave no image.
    ReadResult readResult() const { return readResult_; }

  private:
    std::optional<Canvas> canvas_;
    CanvasError error_ = CanvasError::kBadSize;
    ReadResult readResult_ = ReadResult::kOk;
};

inline CanvasResult Canvas::Distort(Distortion mode) const {
    return Distort(static_cast<int>(mode));
}

inline CanvasResult Canvas::Turn(QuarterTurn turn) const {
    return Turn(static_cast<int>(turn));
}

}  // namespace bmpfx
