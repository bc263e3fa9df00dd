/*
 * Loads canvases for the exported functions, printing a message through printf and calling
 * exit(-1) instead of returning any failure. LoadWithNoiseOrExit first peeks at the file's size
 * from its headers. If the size is known, MakeWithNoise draws the noise while the callback reads
 * the stream. If not, the whole file is loaded and then AddNoise runs. Unreadable files go through
 * ExitUnreadable; every other failed result goes through CanvasOrExit.
 */
#include "canvas_or_exit.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "bmp/peek_size.h"
#include "bmp/stream_io.h"
#include "effects/tone/noise.h"

namespace bmpfx {
namespace {

// A null name prints "(null)", and there is no line end after the message.
[[noreturn]] void ExitUnreadable(const char* shown) {
    std::printf("Error loading image: %s", shown != nullptr ? shown : "(null)");
    std::exit(-1);
}

}  // namespace

Canvas LoadOrExit(const char* path, const char* shown) {
    Bitmap loaded;
    if (!loaded.ReadFromFile(path)) ExitUnreadable(shown);
    return CanvasOrExit(Canvas::FromBitmap(std::move(loaded)));
}

Canvas LoadWithNoiseOrExit(const char* path, const char* shown, double amount) {
    const FileHandle stream = OpenForReading(path);
    const std::optional<ImageSize> size = PeekStrictSize(stream.get());
    // Headers that give no strict size fall back to the plain load followed by AddNoise, so the
    // result is the same.
    if (!size) {
        Canvas canvas = LoadOrExit(path, shown);
        canvas.AddNoise(amount);
        return canvas;
    }
    std::FILE* const file = stream.get();
    // The callback gets the open FILE through context. The stream stays owned by `stream` until
    // this function returns.
    CanvasResult made = MakeWithNoise(
        size->width, size->height, amount,
        [](void* context) -> CanvasResult {
            Bitmap loaded;
            if (loaded.Read(static_cast<std::FILE*>(context)) != ReadResult::kOk) {
                return CanvasError::kUnreadable;
            }
            return Canvas::FromBitmap(std::move(loaded));
        },
        file);
    // The process ends here, on the calling thread, once the drawing has stopped.
    if (!made && made.error() == CanvasError::kUnreadable) ExitUnreadable(shown);
    return CanvasOrExit(std::move(made));
}

// A result with a canvas is moved out to the caller. Any error prints the allocation message and
// ends the process.
Canvas CanvasOrExit(CanvasResult&& result) {
    if (!result) {
        std::printf("Error allocating image.");
        std::exit(-1);
    }
    return std::move(*result);
}

}  // namespace bmpfx
