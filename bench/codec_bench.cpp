// Reading and writing 4000 x 3000 BMP files at 24 and 8 bits per pixel.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <bmpfx/bitmap/bitmap.h>

namespace {

using bmpfx::BgraPixel;
using bmpfx::Bitmap;

// Each image has 12,000,000 pixels, which is the count SetItemsProcessed reports per iteration.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth gradients with a little hashed noise, as in a photograph: many
// distinct colours, but neighbours close to each other.
Bitmap Scene(int depth) {
    Bitmap b;
    // Depth is set before the size; at 8 bits, the pixels set below are written through the
    // palette that SetBitDepth installs.
    b.SetBitDepth(depth);
    b.SetSize(kWidth, kHeight);
    // A fixed seed gives both depths, and every call, the same scene.
    std::uint32_t state = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Linear congruential step that wraps modulo 2^32 in unsigned arithmetic.
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 29);  // 0 to 7
            // Channels stay in range: at x = 3999, 3999 * 248 / 4000 = 247, and adding noise of at
            // most 7 gives 254, so the byte casts never wrap. Alpha is 0.
            b.SetPixel(x, y,
                       BgraPixel{static_cast<std::uint8_t>(x * 248 / kWidth + noise),
                                 static_cast<std::uint8_t>(y * 248 / kHeight + noise),
                                 static_cast<std::uint8_t>((x + y) * 248 / (kWidth + kHeight)), 0});
        }
    }
    return b;
}

// The scene as a 24-bit and an 8-bit file in a folder of its own, made once
// and removed when the program ends.
class SceneFiles {
  public:
    SceneFiles() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bmpfx-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the string's buffer must be writable, and
        // afterwards it holds the folder's real name. Without a folder, the benchmarks cannot run.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        for (int depth : {24, 8}) {
            Bitmap scene = Scene(depth);
            if (!scene.WriteToFile(Path(depth).c_str())) std::abort();
        }
    }
    // Runs at exit for the static in Get; the error_code overload keeps a failed removal from
    // throwing.
    ~SceneFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SceneFiles(const SceneFiles&) = delete;
    SceneFiles& operator=(const SceneFiles&) = delete;

    std::string Path(int depth) const {
        return folder_ + "/scene" + std::to_string(depth) + ".bmp";
    }
    std::string Output() const { return folder_ + "/out.bmp"; }

    // Built on first use, inside a benchmark but before its timed loop.
    static const SceneFiles& Get() {
        static const SceneFiles files;
        return files;
    }

  private:
    std::string folder_;
};

void Read(benchmark::State& state, int depth) {
    const std::string path = SceneFiles::Get().Path(depth);
    Bitmap b;
    for (auto _ : state) {
        if (!b.ReadFromFile(path.c_str())) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(b.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void Write(benchmark::State& state, int depth) {
    const std::string path = SceneFiles::Get().Output();
    // Encoded once, outside the loop, so only writing is timed.
    Bitmap b = Scene(depth);
    for (auto _ : state) {
        if (!b.WriteToFile(path.c_str())) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ReadBmp24(benchmark::State& state) {
    Read(state, 24);
}
void BM_ReadBmp8(benchmark::State& state) {
    Read(state, 8);
}
void BM_WriteBmp24(benchmark::State& state) {
    Write(state, 24);
}
void BM_WriteBmp8(benchmark::State& state) {
    Write(state, 8);
}

BENCHMARK(BM_ReadBmp24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBmp8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBmp24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBmp8)->Unit(benchmark::kMillisecond);

}  // namespace
