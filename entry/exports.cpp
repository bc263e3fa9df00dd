// The two exported functions of the shared library (libbmpfx.so, bmpfx.dll).
#include <bmpfx/bmpfx.h>

#include <optional>
#include <string>

#include <bmpfx/canvas/canvas.h>

#include "canvas_or_exit.h"
#include "narrow_path.h"

// On Windows entry/bmpfx.def names the exports and fixes their ordinals.
#ifdef _WIN32
#define BMPFX_EXPORT
#else
#define BMPFX_EXPORT __attribute__((visibility("default")))
#endif

namespace {

const char* Opened(const std::optional<bmpfx::ExportPath>& path) {
    return path ? path->opened.c_str() : nullptr;
}

const char* Shown(const std::optional<bmpfx::ExportPath>& path) {
    return path ? path->shown.c_str() : nullptr;
}

}  // namespace

extern "C" BMPFX_EXPORT int BMPFun(const bmpfx_char16* input, const bmpfx_char16* output,
                                   int mode) {
    std::optional<bmpfx::Canvas> result;
    {
        const std::optional<bmpfx::ExportPath> inputPath = bmpfx::NarrowPath(input);
        const bmpfx::Canvas source = bmpfx::LoadOrExit(Opened(inputPath), Shown(inputPath));
        bmpfx::CanvasResult distorted = source.Distort(mode);
        // An unknown mode writes nothing; any other failure is a canvas that
        // could not be built.
        if (distorted || distorted.error() != bmpfx::CanvasError::kUnknownMode) {
            result = bmpfx::CanvasOrExit(std::move(distorted));
        }
    }  // the source is released before the output path is converted
    if (result) {
        const std::optional<bmpfx::ExportPath> outputPath = bmpfx::NarrowPath(output);
        result->SaveAndRelease(Opened(outputPath), 24);
    }
    return BMPFX_RESULT;
}

extern "C" BMPFX_EXPORT int BMPNoise(const bmpfx_char16* input, const bmpfx_char16* output) {
    const std::optional<bmpfx::ExportPath> inputPath = bmpfx::NarrowPath(input);
    bmpfx::Canvas canvas = bmpfx::LoadWithNoiseOrExit(Opened(inputPath), Shown(inputPath), 1.0);
    const std::optional<bmpfx::ExportPath> outputPath = bmpfx::NarrowPath(output);
    canvas.SaveAndRelease(Opened(outputPath), 24);
    return BMPFX_RESULT;
}
