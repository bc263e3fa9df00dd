// The tone and filter effects on a 4000 x 3000 canvas of varied colours.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/pipeline/chain.h>

namespace {

using bmpfx::Canvas;
using bmpfx::Rgba;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A fixed mix of gradients and hashed noise, so that no effect meets only flat
// areas or only saturated values.
std::vector<Rgba> ScenePixels() {
    // 12,000,000 entries, with the count computed in size_t.
    std::vector<Rgba> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    std::uint32_t state = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            // The generator's top byte, from 0 to 255, used as blue noise.
            const auto noise = static_cast<std::uint8_t>(state >> 24);
            // Row-major, because RunInPlace assigns this vector straight to canvas.pixels. Alpha
            // cycles from 0 to 255 along diagonals; for example, x + y = 300 gives 44.
            pixels[static_cast<std::size_t>(y) * kWidth + x] =
                Rgba{static_cast<std::uint8_t>(x * 255 / kWidth),
                     static_cast<std::uint8_t>(y * 255 / kHeight), noise,
                     static_cast<std::uint8_t>((x + y) & 0xFF)};
        }
    }
    return pixels;
}

const std::vector<Rgba>& Scene() {
    // Built once on first use, before any timed loop.
    static const std::vector<Rgba> scene = ScenePixels();
    return scene;
}

// Runs `effect` on a fresh copy of the scene every iteration; the copy is not timed.
template <typename Effect>
void RunInPlace(benchmark::State& state, Effect effect) {
    // One canvas serves every iteration; its pixels are replaced each time, so effects never
    // compound.
    Canvas canvas = *Canvas::Create(kWidth, kHeight);
    for (auto _ : state) {
        // Only the copy falls between pause and resume; the effect itself is timed.
        state.PauseTiming();
        canvas.pixels = Scene();
        state.ResumeTiming();
        effect(canvas);
        benchmark::DoNotOptimize(canvas.pixels.data());
        // ClobberMemory makes the effect's writes count as observed, so they cannot be dropped.
        benchmark::ClobberMemory();
    }
    // Items are pixels: 12,000,000 per iteration.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_AdjustBrightness(benchmark::State& state) {
    RunInPlace(state, [](Canvas& c) { c.AdjustBrightness(1.3); });
}
void BM_AdjustContrast(benchmark::State& state) {
    RunInPlace(state, [](Canvas& c) { c.AdjustContrast(1.5); });
}
void BM_AdjustSaturation(benchmark::State& state) {
    RunInPlace(state, [](Canvas& c) { c.AdjustSaturation(0.6); });
}
void BM_IsolateChannel(benchmark::State& state) {
    RunInPlace(state, [](Canvas& c) { c.IsolateChannel(1); });
}
void BM_Negate(benchmark::State& state) {
    RunInPlace(state, [](Canvas& c) { c.Negate(); });
}
void BM_Posterize(benchmark::State& state) {
    RunInPlace(state, [](Canvas& c) { c.Posterize(3); });
}
void BM_AddNoise(benchmark::State& state) {
    std::srand(1);
    RunInPlace(state, [](Canvas& c) { c.AddNoise(1.0); });
}
void BM_NoiseDither(benchmark::State& state) {
    std::srand(1);
    RunInPlace(state, [](Canvas& c) { c.NoiseDither(3); });
}
void BM_OrderedDither(benchmark::State& state) {
    RunInPlace(state, [](Canvas& c) { c.OrderedDither(3); });
}
void BM_FloydSteinbergDither(benchmark::State& state) {
    RunInPlace(state, [](Canvas& c) { c.FloydSteinbergDither(3); });
}
void BM_Blur(benchmark::State& state) {
    // DenseRange(2, 5) at registration runs kernel types 2 to 5.
    const int kernelType = static_cast<int>(state.range(0));
    RunInPlace(state, [=](Canvas& c) { c.Blur(kernelType); });
}
// What the Python package's apply(pixels, "blur=5") does: a new canvas, the
// caller's pixels copied in, then the blur.
void BM_CopyAndBlur5(benchmark::State& state) {
    const std::vector<Rgba>& scene = Scene();  // made before the clock starts
    for (auto _ : state) {
        // Allocation and the copy of 12,000,000 x sizeof(Rgba) bytes sit inside the loop, so their
        // cost is timed together with the blur.
        Canvas canvas = *Canvas::Create(kWidth, kHeight);
        std::memcpy(canvas.pixels.data(), scene.data(), scene.size() * sizeof(Rgba));
        canvas.Blur(5);
        benchmark::DoNotOptimize(canvas.pixels.data());
        benchmark::ClobberMemory();
    }
}
void BM_Sharpen(benchmark::State& state) {
    const int kernelType = static_cast<int>(state.range(0));
    RunInPlace(state, [=](Canvas& c) { c.Sharpen(kernelType); });
}
void BM_DetectEdges(benchmark::State& state) {
    RunInPlace(state, [](Canvas& c) { c.DetectEdges(); });
}
void BM_ChannelMosaic(benchmark::State& state) {
    Canvas canvas = *Canvas::Create(kWidth, kHeight);
    // The source is filled once. Each iteration's result goes to a new canvas, and the source is
    // never refilled.
    canvas.pixels = Scene();
    const int cellSize = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Canvas mosaic = *canvas.ChannelMosaic(cellSize);
        benchmark::DoNotOptimize(mosaic.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// A chain of operation words run over the canvas: adjacent table operations
// are fused into one pass, so four of them cost about what one does.
void RunChain(benchmark::State& state, const std::vector<std::string>& words) {
    std::string problem;
    // An empty result means the words did not parse, and problem holds the text that SkipWithError
    // reports.
    const auto chain = bmpfx::Chain::Parse(words, {}, problem);
    if (!chain) {
        state.SkipWithError(problem.c_str());
        return;
    }
    RunInPlace(state, [&](Canvas& c) {
        // The canvas moves into the flow, and TakeCanvas takes it back into c so that
        // DoNotOptimize sees the result. A true return from Run or TakeCanvas counts as failure,
        // and TakeCanvas runs only when Run returned false.
        bmpfx::Flow flow = bmpfx::Flow::FromCanvas(std::move(c));
        if (chain->Run(flow) || flow.TakeCanvas(c)) state.SkipWithError("the chain failed");
    });
}
void BM_ChainBrightness(benchmark::State& state) {
    RunChain(state, {"brightness=1.3"});
}
void BM_ChainFusedPointOperations(benchmark::State& state) {
    RunChain(state, {"brightness=1.3", "contrast=1.2", "isolate=red", "posterize=3"});
}

// Registration order sets the run order, so the chain runs appear right beside the direct
// brightness call.
BENCHMARK(BM_AdjustBrightness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainBrightness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainFusedPointOperations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustContrast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsolateChannel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Negate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Posterize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoiseDither)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedDither)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloydSteinbergDither)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur)->DenseRange(2, 5)->Unit(benchmark::kMillisecond);
// Measured in wall-clock time rather than this thread's CPU time, so work done on other threads is
// counted.
BENCHMARK(BM_CopyAndBlur5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sharpen)->DenseRange(2, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectEdges)->Unit(benchmark::kMillisecond);
// Cell sizes 8 and 16.
BENCHMARK(BM_ChannelMosaic)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
