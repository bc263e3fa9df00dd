// Arbitrary bytes as a BMP file, read as the program reads it, then a short chain of canvas
// operations chosen by the input's first bytes, with arguments inside each operation's contract,
// then a save.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bitmap/pixel_copy.h>
#include <bmpfx/bitmap/rescale.h>
#include <bmpfx/bitmap/warnings.h>
#include <bmpfx/bmp/wide_reader.h>
#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/color.h>

#include "fuzz_input.h"

namespace {

using bmpfx::Canvas;

constexpr int kPrefix = 8;          // operation bytes before the file
constexpr long long kMaxSide = 64;  // canvases stay small so every input is fast

// Maps a byte to -128..127 by subtracting 128, so 200 gives 72 and 0 gives -128.
int Signed(std::uint8_t b) {
    return static_cast<int>(b) - 128;
}

// Runs the operation chosen by op % 24 with arguments derived from arg. Operations that return a
// new canvas replace c only when they succeed; otherwise c stays as it was.
void RunOperation(Canvas& c, std::uint8_t op, std::uint8_t arg) {
    // Levels for the quantising cases, 1 to 8: arg 13 gives 1 + 5 = 6.
    const int bits = 1 + arg % 8;
    switch (op % 24) {
        case 0:
            // Noise amount from -1.0 at arg 0 up to about 2.98 at arg 255.
            c.AddNoise(arg / 64.0 - 1.0);
            break;
        case 1:
            if (auto r = c.Distort(arg % 3)) c = std::move(*r);
            break;
        case 2:
            // Values 0, 1 and 2 pass through as they are; when arg % 4 is 3, the signed byte is
            // passed instead, so arg 7 gives -121.
            c.SetSampleMode(arg % 4 == 3 ? Signed(arg) : arg % 4);
            break;
        case 3:
            c.AdjustBrightness(arg / 50.0 - 1.0);
            break;
        case 4:
            c.AdjustContrast(arg / 40.0 - 2.0);
            break;
        case 5:
            c.AdjustSaturation(arg / 40.0 - 2.0);
            break;
        case 6:
            // The remainder keeps the sign of Signed(arg), so the channel runs from -5 to 5.
            c.IsolateChannel(Signed(arg) % 6);
            break;
        case 7:
            c.Posterize(bits);
            break;
        case 8:
            c.NoiseDither(bits);
            break;
        case 9:
            c.OrderedDither(bits);
            break;
        case 10:
            c.FloydSteinbergDither(bits);
            break;
        case 11:
            c.Blur(Signed(arg) % 8);
            break;
        case 12:
            c.Sharpen(Signed(arg) % 8);
            break;
        case 13:
            c.DetectEdges();
            break;
        case 14:
            if (auto r = c.ChannelMosaic(Signed(arg) == 0 ? 1 : Signed(arg))) c = std::move(*r);
            break;
        case 15: {
            // The low nibble sets sx and the high nibble sets sy, each from 0.05 to 3.8: arg 0x21
            // gives sx 0.3 and sy 0.55.
            const double sx = 0.05 + (arg & 15) / 4.0;
            const double sy = 0.05 + (arg >> 4) / 4.0;
            // Resizes only when both new sides truncate to at least 1 and stay within 64. For
            // example, width 10 at sx 0.05 gives 0.5, which truncates to 0, so the resize is
            // skipped.
            if (std::trunc(c.width * sx) >= 1 && std::trunc(c.height * sy) >= 1 &&
                c.width * sx <= kMaxSide && c.height * sy <= kMaxSide) {
                if (auto r = c.Resize(sx, sy)) c = std::move(*r);
            }
            break;
        }
        case 16: {
            if (auto r = c.Rotate(Signed(arg) * 2.9)) c = std::move(*r);
            break;
        }
        case 17:
            if (auto r = c.Trim()) c = std::move(*r);
            break;
        case 18: {
            // x and y fall inside the grid, and the crop always reaches the bottom-right corner.
            const int x = arg % c.width;
            const int y = (arg / 7) % c.height;
            if (auto r = c.Crop(x, y, c.width - x, c.height - y)) c = std::move(*r);
            break;
        }
        case 19:
            // x may be negative or up to two columns past the right edge, and y up to one row past
            // the bottom.
            c.ConvolvePixel(Signed(arg) % (c.width + 3), arg % (c.height + 2), bmpfx::GaussKernel3);
            break;
        case 20: {
            const bmpfx::Rgba s = c.Sample(Signed(arg) / 7.0, arg / 9.0);
            c.At(0, 0) = s;
            break;
        }
        case 21: {
            // The bitmap layer's rescale and copy, through the canvas's own bitmap.
            c.Save("/dev/null");
            // The letter is one of the four modes or 'x', which Rescale refuses. n runs from 1 to
            // 70.
            bmpfx::Rescale(c.bitmap, "PWHFx"[arg % 5], 1 + arg % 70);
            bmpfx::Bitmap copy(c.bitmap);
            bmpfx::CopyPixelRange(copy, Signed(arg) % 5, arg % 9, arg % 4, Signed(arg) % 6,
                                  c.bitmap, Signed(arg) % 3, arg % 3);
            // The rescaled bitmap becomes the canvas again, whatever its new size.
            if (auto r = Canvas::FromBitmap(std::move(c.bitmap))) c = std::move(*r);
            break;
        }
        case 22:
            if (auto r = c.Copy()) c = std::move(*r);
            break;
        default:  // 23: the exact turns and mirrors, and negate
            switch (arg % 6) {
                case 0:
                case 1:
                case 2:
                    // Only arg % 6 values 0 to 2 reach this line, giving turns of 90, 180 or 270.
                    if (auto r = c.Turn(90 * (1 + arg % 6))) c = std::move(*r);
                    break;
                case 3:
                    if (auto r = c.Flip()) c = std::move(*r);
                    break;
                case 4:
                    if (auto r = c.Flop()) c = std::move(*r);
                    break;
                default:
                    c.Negate();
                    break;
            }
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Unknown rescale modes are among the inputs; their warning is noise here.
    bmpfx::DisableWarnings();
    // data[0] sets how many operations run (1 to 4), and the (op, arg) byte pairs start at
    // data[1].
    if (size < kPrefix) return 0;
    const std::uint8_t* file = data + kPrefix;
    const std::size_t fileSize = size - kPrefix;
    // Skips any file whose headers, as the wide reader sees them, declare more than 64 x 64
    // pixels, before the reader allocates anything.
    if (!bmpfx::fuzz::WideDeclaresAtMostPixels(file, fileSize, kMaxSide * kMaxSide)) return 0;
    bmpfx::Bitmap bitmap;
    // The program's commands read with the wide reader, damaged files included.
    if (bmpfx::ReadBmp(std::span(file, fileSize), bitmap).result != bmpfx::ReadResult::kOk)
        return 0;
    // Checks the sides again after reading, since the loaded image may differ from what the
    // headers declare.
    if (bitmap.Width() > kMaxSide || bitmap.Height() > kMaxSide) return 0;

    bmpfx::CanvasResult loaded = Canvas::FromBitmap(std::move(bitmap));
    if (!loaded) return 0;
    Canvas& canvas = *loaded;
    const int operations = 1 + data[0] % 4;
    for (int i = 0; i < operations; ++i) {
        RunOperation(canvas, data[1 + 2 * i], data[2 + 2 * i]);
        // Ends the chain once a side exceeds 256.
        if (canvas.width > kMaxSide * 4 || canvas.height > kMaxSide * 4) break;
    }
    // The save depth, 1 to 32, comes from data[7].
    canvas.SaveAtDepth("/dev/null", 1 + data[7] % 32);
    return 0;
}
