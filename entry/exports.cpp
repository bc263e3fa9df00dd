// The two exported functions of libbmpfx.so.
#include <bmpfx/bmpfx.h>

#include <optional>
#include <string>

#include <bmpfx/canvas/canvas.h>

#include "entry/canvas_or_exit.h"
#include "entry/narrow_path.h"

#define BMPFX_EXPORT __attribute__((visibility("default")))

namespace {

const char* CString(const std::optional<std::string>& path) {
    return path ? path->c_str() : nullptr;
}

}  // namespace

extern "C" BMPFX_EXPORT int BMPFun(const char16_t* input, const char16_t* output, int mode) {
    std::optional<bmpfx::Canvas> result;
    {
        const std::optional<std::string> inputPath = bmpfx::NarrowPath(input);
        const bmpfx::Canvas source = bmpfx::LoadOrExit(CString(inputPath));
        bmpfx::CanvasResult distorted = source.Distort(mode);
        // An unknown mode writes nothing; any other failure is a canvas that
        // could not be built.
        if (distorted || distorted.error() != bmpfx::CanvasError::kUnknownMode) {
            result = bmpfx::CanvasOrExit(std::move(distorted));
        }
    }  // the source is released before the output path is converted
    if (result) {
        const std::optional<std::string> outputPath = bmpfx::NarrowPath(output);
        result->SaveAndRelease(CString(outputPath), 24);
    }
    return BMPFX_RESULT;
}

extern "C" BMPFX_EXPORT int BMPNoise(const char16_t* input, const char16_t* output) {
    const std::optional<std::string> inputPath = bmpfx::NarrowPath(input);
    bmpfx::Canvas canvas = bmpfx::LoadWithNoiseOrExit(CString(inputPath), 1.0);
    const std::optional<std::string> outputPath = bmpfx::NarrowPath(output);
    canvas.SaveAndRelease(CString(outputPath), 24);
    return BMPFX_RESULT;
}
