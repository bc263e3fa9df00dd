// Calls of the exports on several threads at once: no shared state but the
// C library's generator, so BMPFun gives what it gives alone, and BMPNoise
// gives well-formed files whose noise depends on the interleaving.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <bmpfx/bitmap/warnings.h>
#include <bmpfx/bmpfx.h>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

// Copies each byte into one UTF-16 unit, so a path comes through unchanged only if it is ASCII.
std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

TEST(Concurrency, ExportsOnSeveralThreadsAtOnce) {
    constexpr int kThreads = 6;
    TempDir dir;
    std::vector<std::string> inputs;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread gets a different size, for example 54 x 36 for thread 2, so a file written
        // from another thread's data would fail the size checks at the end.
        const int w = 40 + 7 * t;
        const int h = 30 + 3 * t;
        // The colours also depend on t, so every input differs; x * 5 + t wraps modulo 256 in the
        // uint8_t cast.
        Canvas c = MakeCanvas(w, h, [t](int x, int y) {
            return Rgba{static_cast<std::uint8_t>(x * 5 + t), static_cast<std::uint8_t>(y * 7),
                        static_cast<std::uint8_t>(x ^ y), 0};
        });
        inputs.push_back(dir.File("in" + std::to_string(t) + ".bmp"));
        ASSERT_TRUE(c.Save(inputs.back().c_str()));
    }
    const auto funOut = [&](int t, const char* run) {
        return dir.File("fun" + std::to_string(t) + run + ".bmp");
    };
    const auto noiseOut = [&](int t) { return dir.File("noise" + std::to_string(t) + ".bmp"); };

    // Makes the single-threaded reference output for each input before any thread starts; t % 3
    // cycles the mode through 0, 1 and 2.
    for (int t = 0; t < kThreads; ++t) {
        BMPFun(Wide(inputs[t]).c_str(), Wide(funOut(t, "alone")).c_str(), t % 3);
    }

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop variable changes while the threads run;
        // everything else is captured by reference and stays valid until the joins.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                EXPECT_EQ(
                    BMPFun(Wide(inputs[t]).c_str(), Wide(funOut(t, "together")).c_str(), t % 3),
                    999);
                EXPECT_EQ(BMPNoise(Wide(inputs[t]).c_str(), Wide(noiseOut(t)).c_str()), 999);
                // After the second round, even threads turn warnings off and odd threads turn them
                // on, so the process-wide switch changes while other threads are still converting.
                if (round == 1) (t % 2 == 0) ? DisableWarnings() : EnableWarnings();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Puts the switch back for later tests in the process, because the threads leave it in
    // whichever state was set last.
    EnableWarnings();

    for (int t = 0; t < kThreads; ++t) {
        // Byte equality with the lone run shows that the other threads did not change BMPFun's
        // output.
        EXPECT_EQ(ReadFileBytes(funOut(t, "together")), ReadFileBytes(funOut(t, "alone")));
        Bitmap noisy;
        ASSERT_TRUE(noisy.ReadFromFile(noiseOut(t).c_str()));
        EXPECT_EQ(noisy.Width(), 40 + 7 * t);
        EXPECT_EQ(noisy.Height(), 30 + 3 * t);
        EXPECT_EQ(ReadFileBytes(noiseOut(t)).size(), ReadFileBytes(inputs[t]).size());
    }
}

}  // namespace
}  // namespace bmpfx::testing
