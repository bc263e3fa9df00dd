// Peak resident memory of whole program runs on a 4000 x 3000 24-bit file,
// against the bound 1.5 x (decoded input + decoded output at 4 bytes a pixel)
// + 16 MiB. Each run is a process of its own, so its peak is its own.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <bmpfx/canvas/canvas.h>

extern char** environ;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kMiB = 1024.0 * 1024.0;

const std::string& InputFile() {
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("bmpfx-peak-" + std::to_string(::getpid()) + ".bmp"))
                                     .string();
        bmpfx::Canvas scene = *bmpfx::Canvas::Create(kWidth, kHeight);
        std::uint32_t state = 12345;
        for (bmpfx::Rgba& p : scene.pixels) {
            state = state * 1664525u + 1013904223u;
            p = bmpfx::Rgba{static_cast<std::uint8_t>(state >> 24),
                            static_cast<std::uint8_t>(state >> 16),
                            static_cast<std::uint8_t>(state >> 8), 255};
        }
        scene.Save(file.c_str());
        return file;
    }();
    return path;
}

// The peak resident set of one run of the program, in bytes; -1 when it
// failed. The run goes through GNU time: a process started straight from this
// one would report this process's own peak, which its start inherits.
double PeakOfRun(const std::vector<std::string>& args) {
    const std::string report = InputFile() + ".peak";
    std::vector<std::string> full{"/usr/bin/time", "-f", "%M", "-o", report, BMPFX_CLI_PATH};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : full)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    std::ifstream in(report);
    double kilobytes = -1;
    in >> kilobytes;
    std::filesystem::remove(report);
    return kilobytes < 0 ? -1 : kilobytes * 1024.0;
}

// outWidth x outHeight: the size of the command's result.
void PeakMemory(benchmark::State& state, std::vector<std::string> command, int outWidth,
                int outHeight) {
    const std::string output = InputFile() + ".out.bmp";
    std::vector<std::string> args = std::move(command);
    for (std::string& a : args) {
        if (a == "IN") a = InputFile();
        if (a == "OUT") a = output;
    }
    double peak = 0;
    for (auto _ : state)
        peak = PeakOfRun(args);
    std::filesystem::remove(output);
    const double decoded = 4.0 * kWidth * kHeight + 4.0 * outWidth * outHeight;
    state.counters["peak_MiB"] = peak / kMiB;
    state.counters["bound_MiB"] = (1.5 * decoded) / kMiB + 16.0;
    if (peak < 0) state.SkipWithError("the program or /usr/bin/time failed");
}

#define PEAK(name, w, h, ...)                                                        \
    BENCHMARK_CAPTURE(PeakMemory, name, std::vector<std::string>{__VA_ARGS__}, w, h) \
        ->Iterations(1)                                                              \
        ->Unit(benchmark::kMillisecond)

PEAK(convert, kWidth, kHeight, "convert", "IN", "OUT");
PEAK(fun0, kWidth, kHeight, "fun", "IN", "OUT", "0");
PEAK(fun1, 2 * kHeight + 1, 2 * kHeight + 1, "fun", "IN", "OUT", "1");
PEAK(fun2, kWidth, kHeight, "fun", "IN", "OUT", "2");
PEAK(noise, kWidth, kHeight, "noise", "IN", "OUT");
PEAK(blur5, kWidth, kHeight, "apply", "IN", "OUT", "blur=5");
PEAK(edges, kWidth, kHeight, "apply", "IN", "OUT", "edges");
PEAK(mosaic8, kWidth, kHeight, "apply", "IN", "OUT", "mosaic=8");
PEAK(resize50, kWidth / 2, kHeight / 2, "apply", "IN", "OUT", "resize=0.5,0.5");
PEAK(rescale50, kWidth / 2, kHeight / 2, "rescale", "IN", "OUT", "P", "50");
// The turned image is about 4966 x 4598.
PEAK(rotate30, 4966, 4598, "apply", "IN", "OUT", "rotate=30");
PEAK(trim, kWidth, kHeight, "apply", "IN", "OUT", "trim");

}  // namespace
