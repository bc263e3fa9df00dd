/*
 * Runs the package's pixel operations over copies of the caller's pixels: each function builds a
 * canvas or bitmap from the view, runs the toolkit's operation on it, and moves the resulting
 * pixel memory into its result. CanvasFailure maps a failed canvas to a Failure kind. Operations
 * that draw from rand() hold the process-wide random lock for as long as they draw: Apply and
 * ApplyToFile take it only when the chain draws, AddNoise always.
 */
#include "image_operations.h"

#include <mutex>

#include <bmpfx/bitmap/pixel_copy.h>

#include "random_lock.h"

namespace bmpfx::python {
namespace {

// Out of memory becomes MemoryError and an unknown mode ValueError; anything else is bmpfx.Error,
// each with Describe's text.
Failure CanvasFailure(CanvasError error) {
    if (error == CanvasError::kOutOfMemory) return Failure(Failure::Kind::kMemory, Describe(error));
    if (error == CanvasError::kUnknownMode) return Failure(Failure::Kind::kValue, Describe(error));
    return Failure(Failure::Kind::kError, Describe(error));
}

// A canvas holding the pixels, with the resolution a loaded file brings.
std::variant<Canvas, Failure> MakeCanvas(const PixelView& view, Resolution resolution) {
    CanvasResult made = Canvas::Create(view.width, view.height);
    if (!made) return CanvasFailure(made.error());
    CopyPixels(view, made->pixels.data());
    made->bitmap.xPelsPerMeter = resolution.x;
    made->bitmap.yPelsPerMeter = resolution.y;
    // Moved out, so the canvas's pixel memory is not copied again.
    return std::move(*made);
}

// The random lock for a chain that draws, held until it is done, with the
// generator restarted if asked. A chain that draws nothing takes no lock, so
// that such chains run side by side on several threads: restarting the
// generator would change none of their bytes.
std::unique_lock<std::mutex> RandomFor(const OperationChain& chain, bool restartRandom) {
    // An empty unique_lock owns no mutex, so destroying it releases nothing.
    if (!chain.DrawsRandom()) return {};
    std::unique_lock<std::mutex> random = LockRandom();
    // Restarted under the lock, so no other drawing thread takes numbers between the restart and
    // this chain's first draw.
    if (restartRandom) RestartRandom(random);
    return random;
}

Pixels Result(Canvas& canvas) {
    // The resolution is read from the canvas's bitmap, so it is whatever the operation left there.
    Pixels result{std::move(canvas.pixels), canvas.width, canvas.height,
                  Resolution{canvas.bitmap.xPelsPerMeter, canvas.bitmap.yPelsPerMeter}};
    canvas.Release();
    return result;
}

// A bitmap holding the pixels, or nothing when memory runs out.
std::optional<Bitmap> MakeBitmap(const PixelView& view) {
    Bitmap bitmap;
    if (!bitmap.SetSize(view.width, view.height)) return std::nullopt;
    CopyPixels(view, bitmap.pixels.data());
    return bitmap;
}

}  // namespace

std::variant<Pixels, Failure> Apply(const PixelView& view, Resolution resolution,
                                    const OperationChain& chain, bool restartRandom) {
    auto made = MakeCanvas(view, resolution);
    if (auto* failure = std::get_if<Failure>(&made)) return *failure;
    Canvas& canvas = std::get<Canvas>(made);
    // Taken after the canvas is made, so a failed copy never waits on the lock; it stays held
    // through Run and the move of the result.
    const std::unique_lock<std::mutex> random = RandomFor(chain, restartRandom);
    if (const auto failure = chain.Run(canvas)) return *failure;
    return Result(canvas);
}

std::optional<Failure> ApplyToFile(const char* in, const char* out, const OperationChain& chain,
                                   int depth, bool allowTruncated, bool restartRandom) {
    auto opened = OpenFile(in, allowTruncated);
    if (auto* failure = std::get_if<Failure>(&opened)) return *failure;
    Opened& file = std::get<Opened>(opened);
    // OpenFile gives rows only for a large uncompressed file; otherwise the loaded bitmap becomes
    // the flow.
    Flow image = file.rows ? Flow::FromFile(std::move(file.rows))
                           : Flow::FromBitmap(std::move(file.loaded.bitmap));
    // Held until RunAndSave returns, since the last rows are made as they are written.
    const std::unique_lock<std::mutex> random = RandomFor(chain, restartRandom);
    return chain.RunAndSave(std::move(image), in, out, depth);
}

std::variant<Pixels, Failure> Distort(const PixelView& view, int mode) {
    // Made with an unset resolution, so the result carries whatever the distorted canvas's bitmap
    // holds.
    auto made = MakeCanvas(view, Resolution{});
    if (auto* failure = std::get_if<Failure>(&made)) return *failure;
    CanvasResult distorted = std::get<Canvas>(made).Distort(mode);
    if (!distorted) return CanvasFailure(distorted.error());
    return Result(*distorted);
}

std::variant<Pixels, Failure> AddNoise(const PixelView& view, Resolution resolution,
                                       double amount) {
    auto made = MakeCanvas(view, resolution);
    if (auto* failure = std::get_if<Failure>(&made)) return *failure;
    Canvas& canvas = std::get<Canvas>(made);
    {
        // The inner scope drops the lock before the result is moved out, so only the noise itself
        // is serialised.
        const auto random = LockRandom();
        canvas.AddNoise(amount);
    }
    return Result(canvas);
}

std::variant<std::vector<BgraPixel>, Failure> Paste(const PasteRequest& request) {
    const std::optional<Bitmap> pasted = MakeBitmap(request.source);
    std::optional<Bitmap> target = MakeBitmap(request.destination);
    if (!pasted || !target)
        return Failure(Failure::Kind::kMemory, "not enough memory for the images");
    const Bitmap& source = *pasted;
    Bitmap& destination = *target;
    const std::array<int, 4> box =
        request.from.value_or(std::array<int, 4>{0, source.Width() - 1, 0, source.Height() - 1});
    if (request.transparent) {
        CopyPixelRangeTransparent(source, box[0], box[1], box[2], box[3], destination, request.x,
                                  request.y, *request.transparent);
    } else {
        CopyPixelRange(source, box[0], box[1], box[2], box[3], destination, request.x, request.y);
    }
    std::vector<BgraPixel> pixels = std::move(destination.pixels);
    // The destination's memory leaves the bitmap and its red and blue are exchanged back to the r,
    // g, b, a order the result is handed out in.
    SwapRedAndBlue(pixels, request.destination.height);
    return pixels;
}

}  // namespace bmpfx::python
