// Resize, rotate, turns and mirrors, distort, trim, crop and bitmap rescale of a
// 4000 x 3000 image.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bitmap/rescale.h>
#include <bmpfx/canvas/canvas.h>

namespace {

using bmpfx::BgraPixel;
using bmpfx::Bitmap;
using bmpfx::Canvas;
using bmpfx::Rgba;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// Trim finds content inside an opaque white frame this wide.
constexpr int kFrame = 300;

// Advances the shared generator, so the colours depend on call order. Red and green run from 0 to
// 254 (3999 * 255 / 4000 = 254), and blue is the generator's top byte.
Rgba PixelAt(int x, int y, std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return Rgba{static_cast<std::uint8_t>(x * 255 / kWidth),
                static_cast<std::uint8_t>(y * 255 / kHeight),
                static_cast<std::uint8_t>(state >> 24), 255};
}

Canvas MakeScene(bool framed) {
    Canvas c = *Canvas::Create(kWidth, kHeight);
    std::uint32_t state = 2024;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // A 300-pixel border on every side. Frame pixels skip PixelAt, so the noise inside a
            // framed scene differs from the unframed one.
            const bool frame = framed && (x < kFrame || y < kFrame || x >= kWidth - kFrame ||
                                          y >= kHeight - kFrame);
            c.At(x, y) = frame ? bmpfx::kOpaqueWhite : PixelAt(x, y, state);
        }
    }
    return c;
}

const Canvas& Scene() {
    // Built once on first use, before any timed loop.
    static const Canvas scene = MakeScene(false);
    return scene;
}

Bitmap SceneBitmap() {
    const Canvas& scene = Scene();
    Bitmap b;
    b.SetSize(kWidth, kHeight);
    // Both grids hold width x height entries in the same order, so one index walks both and only
    // the channel order is swapped.
    for (std::size_t i = 0; i < b.pixels.size(); ++i) {
        const Rgba p = scene.pixels[i];
        b.pixels[i] = BgraPixel{p.b, p.g, p.r, p.a};
    }
    return b;
}

void BM_Resize(benchmark::State& state) {
    // Arg 50 gives a scale of 0.5 and Arg 200 gives 2.0.
    const double scale = static_cast<double>(state.range(0)) / 100.0;
    const Canvas& scene = Scene();
    for (auto _ : state) {
        Canvas result = *scene.Resize(scale, scale);
        benchmark::DoNotOptimize(result.pixels.data());
    }
}
BENCHMARK(BM_Resize)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_Rotate30(benchmark::State& state) {
    const Canvas& scene = Scene();
    for (auto _ : state) {
        Canvas result = *scene.Rotate(30.0);
        benchmark::DoNotOptimize(result.pixels.data());
    }
}
BENCHMARK(BM_Rotate30)->Unit(benchmark::kMillisecond);

void BM_Turn(benchmark::State& state) {
    const Canvas& scene = Scene();
    const int degrees = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Canvas result = *scene.Turn(degrees);
        benchmark::DoNotOptimize(result.pixels.data());
    }
}
BENCHMARK(BM_Turn)->ArgName("deg")->Arg(90)->Arg(180)->Arg(270)->Unit(benchmark::kMillisecond);

// Takes a member-function pointer so that one body times both Flip and Flop.
void BM_Mirror(benchmark::State& state, bmpfx::CanvasResult (Canvas::*mirror)() const) {
    const Canvas& scene = Scene();
    for (auto _ : state) {
        Canvas result = *(scene.*mirror)();
        benchmark::DoNotOptimize(result.pixels.data());
    }
}
BENCHMARK_CAPTURE(BM_Mirror, flip, &Canvas::Flip)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Mirror, flop, &Canvas::Flop)->Unit(benchmark::kMillisecond);

void BM_Distort(benchmark::State& state) {
    const Canvas& scene = Scene();
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The result is kept whole and read through ->, rather than copied into a Canvas as the
        // other benchmarks do.
        bmpfx::CanvasResult result = scene.Distort(mode);
        benchmark::DoNotOptimize(result->pixels.data());
    }
}
// DenseRange(0, 2) runs modes 0, 1 and 2.
BENCHMARK(BM_Distort)->ArgName("mode")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_Trim(benchmark::State& state) {
    // Built per run but before the loop, so only Trim is timed.
    const Canvas framed = MakeScene(true);
    for (auto _ : state) {
        Canvas result = *framed.Trim();
        benchmark::DoNotOptimize(result.pixels.data());
    }
}
BENCHMARK(BM_Trim)->Unit(benchmark::kMillisecond);

// The rectangle trim cuts from the framed scene, cut directly.
void BM_Crop(benchmark::State& state) {
    const Canvas scene = MakeScene(false);
    for (auto _ : state) {
        // The rectangle starts at 300, 300 and is 3400 x 2400: 4000 - 2 x 300 wide and 3000 - 2 x
        // 300 high.
        Canvas result = *scene.Crop(kFrame, kFrame, kWidth - 2 * kFrame, kHeight - 2 * kFrame);
        benchmark::DoNotOptimize(result.pixels.data());
    }
}
BENCHMARK(BM_Crop)->Unit(benchmark::kMillisecond);

// Rescale works in place, so every run starts from a fresh copy, made untimed.
void RescaleRun(benchmark::State& state, char mode, int n) {
    const Bitmap original = SceneBitmap();
    Bitmap b;
    for (auto _ : state) {
        state.PauseTiming();
        // A previous run may leave a different size, so size and depth are reset here. SetSize
        // also allocates the grid that the copy below fills.
        b.SetSize(kWidth, kHeight);
        b.SetBitDepth(24);
        b.pixels = original.pixels;
        state.ResumeTiming();
        // The success flag is kept observable along with the pixels, so the call cannot be
        // optimized away.
        const bool ok = bmpfx::Rescale(b, mode, n);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(b.pixels.data());
    }
}

void BM_RescalePercent50(benchmark::State& state) {
    RescaleRun(state, 'P', 50);
}
BENCHMARK(BM_RescalePercent50)->Unit(benchmark::kMillisecond);

void BM_RescaleWidth8000(benchmark::State& state) {
    RescaleRun(state, 'W', 8000);
}
BENCHMARK(BM_RescaleWidth8000)->Unit(benchmark::kMillisecond);

}  // namespace
