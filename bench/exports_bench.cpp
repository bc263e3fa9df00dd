// The exported operations on a 4000 x 3000 photo-sized image, and Canvas::Sample
// in each mode.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmpfx.h>
#include <bmpfx/canvas/canvas.h>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A 24-bit input file written once, in a folder removed at exit.
class ExportInput {
  public:
    ExportInput() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bmpfx-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            error_ = "cannot create a temporary folder";
            return;
        }
        dir_ = pattern;
        const std::string input = dir_ + "/input.bmp";
        bmpfx::Canvas image = *bmpfx::Canvas::Create(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                image.At(x, y) = bmpfx::Rgba{static_cast<std::uint8_t>(x * 7 + y),
                                             static_cast<std::uint8_t>(y * 3),
                                             static_cast<std::uint8_t>(x ^ y), 255};
            }
        }
        if (!image.Save(input.c_str())) {
            error_ = "cannot write the input file";
            return;
        }
        // The exported functions end the process when they cannot load their
        // input, so the benchmarks run only once the file layer reads it back.
        bmpfx::Bitmap probe;
        if (!probe.ReadFromFile(input.c_str())) {
            error_ = "cannot read the input file back";
            return;
        }
        input_ = Wide(input);
        output_ = Wide(dir_ + "/output.bmp");
        if (input_.empty() || output_.empty()) error_ = "the temporary folder's path is not ASCII";
    }
    ~ExportInput() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    ExportInput(const ExportInput&) = delete;
    ExportInput& operator=(const ExportInput&) = delete;

    // Empty when ready.
    const std::string& error() const { return error_; }
    const char16_t* input() const { return input_.c_str(); }
    const char16_t* output() const { return output_.c_str(); }

  private:
    // The paths go through the exported functions' own conversion; an ASCII
    // path converts the same in any locale.
    static std::u16string Wide(const std::string& path) {
        std::u16string wide;
        for (const char c : path) {
            if (static_cast<unsigned char>(c) > 127) return {};
            wide.push_back(static_cast<char16_t>(c));
        }
        return wide;
    }

    std::string dir_;
    std::string error_;
    std::u16string input_;
    std::u16string output_;
};

const ExportInput& Input() {
    static const ExportInput input;
    return input;
}

void BM_ExportBMPNoise(benchmark::State& state) {
    const ExportInput& files = Input();
    if (!files.error().empty()) {
        state.SkipWithError(files.error().c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(BMPNoise(files.input(), files.output()));
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ExportBMPNoise)->Unit(benchmark::kMillisecond);

void BM_ExportBMPFun(benchmark::State& state) {
    const ExportInput& files = Input();
    if (!files.error().empty()) {
        state.SkipWithError(files.error().c_str());
        return;
    }
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BMPFun(files.input(), files.output(), mode));
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ExportBMPFun)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One sample per pixel of a 1000 x 1000 canvas, at points off the pixel grid
// and a few outside it.
void BM_CanvasSample(benchmark::State& state) {
    constexpr int kSide = 1000;
    bmpfx::Canvas canvas = *bmpfx::Canvas::Create(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            canvas.At(x, y) =
                bmpfx::Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                            static_cast<std::uint8_t>(x + y), 255};
        }
    }
    canvas.SetSampleMode(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int j = 0; j < kSide; ++j) {
            const double y = j * 1.0013 - 0.37;
            for (int i = 0; i < kSide; ++i)
                benchmark::DoNotOptimize(canvas.Sample(i * 1.0007 + 0.29, y));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_CanvasSample)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
