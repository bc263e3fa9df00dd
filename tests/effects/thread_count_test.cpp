// Every operation gives the same bytes whatever the number of threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <bmpfx/canvas/canvas.h>

#include <bmpfx/parallel/threads.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::MakeCanvas;
using testing::VariedCanvas;

// Names each operation so a failure says which one differed; run is called once per thread count.
struct Operation {
    std::string name;
    // Builds its own input and gives the result.
    std::function<Canvas()> run;
};

// Large enough that every split operation runs in many pieces.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Every call builds the scene from the same arguments, so each run of an operation starts from an
// identical picture.
Canvas Scene() {
    return VariedCanvas(kWidth, kHeight, 7);
}

// A picture inside a white frame, so trimming has something to cut.
Canvas Framed() {
    Canvas varied = Scene();
    return MakeCanvas(kWidth, kHeight, [&](int x, int y) {
        // Columns 0 to 37 and 589 to 639 and rows 0 to 23 and 471 to 479 are white; everything
        // between copies the scene.
        const bool inside = x > 37 && x < kWidth - 51 && y > 23 && y < kHeight - 9;
        return inside ? varied.At(x, y) : kOpaqueWhite;
    });
}

template <typename F>
Operation InPlace(std::string name, F effect) {
    // The lambda keeps its own copy of the effect and builds a fresh scene on every call, so one
    // run leaves nothing behind for the next.
    return {std::move(name), [effect] {
                Canvas c = Scene();
                effect(c);
                return c;
            }};
}

template <typename F>
Operation Built(std::string name, int mode, F effect) {
    // Sets the sample mode before the effect runs, then dereferences what the effect returns to
    // hand back the built canvas.
    return {std::move(name), [mode, effect] {
                Canvas c = Scene();
                c.SetSampleMode(mode);
                return *effect(c);
            }};
}

std::vector<Operation> Operations() {
    return {
        InPlace("brightness", [](Canvas& c) { c.AdjustBrightness(1.3); }),
        InPlace("contrast", [](Canvas& c) { c.AdjustContrast(1.7); }),
        InPlace("saturation", [](Canvas& c) { c.AdjustSaturation(0.4); }),
        InPlace("isolate", [](Canvas& c) { c.IsolateChannel(1); }),
        InPlace("posterize", [](Canvas& c) { c.Posterize(3); }),
        InPlace("ordered dither", [](Canvas& c) { c.OrderedDither(2); }),
        InPlace("floyd-steinberg", [](Canvas& c) { c.FloydSteinbergDither(1); }),
        InPlace("noise",
                [](Canvas& c) {
                    // Reseeding inside the run gives the noise the same draws under every thread
                    // count.
                    std::srand(11);
                    c.AddNoise(0.7);
                }),
        InPlace("noise dither",
                [](Canvas& c) {
                    std::srand(12);
                    c.NoiseDither(2);
                }),
        InPlace("blur", [](Canvas& c) { c.Blur(5); }),
        InPlace("sharpen", [](Canvas& c) { c.Sharpen(3); }),
        InPlace("edges", [](Canvas& c) { c.DetectEdges(); }),
        Built("sine wave", Nearest, [](const Canvas& c) { return c.Distort(0); }),
        Built("polar square", Nearest, [](const Canvas& c) { return c.Distort(1); }),
        Built("polar in place", Nearest, [](const Canvas& c) { return c.Distort(2); }),
        Built("polar in place bilinear", Bilinear, [](const Canvas& c) { return c.Distort(2); }),
        Built("resize nearest", Nearest, [](const Canvas& c) { return c.Resize(0.5, 0.75); }),
        Built("resize bilinear", Bilinear, [](const Canvas& c) { return c.Resize(1.3, 0.6); }),
        Built("resize gaussian", Gaussian, [](const Canvas& c) { return c.Resize(0.7, 0.7); }),
        Built("rotate nearest", Nearest, [](const Canvas& c) { return c.Rotate(30); }),
        Built("rotate bilinear", Bilinear, [](const Canvas& c) { return c.Rotate(-75); }),
        Built("mosaic", Nearest, [](const Canvas& c) { return c.ChannelMosaic(8); }),
        {"trim", [] { return *Framed().Trim(); }},
        {"save and load",
         [] {
             testing::TempDir dir;
             // The round trip goes through a real file, so saving and loading both run under each
             // thread count.
             const std::string path = dir.File("scene.bmp");
             Canvas c = Scene();
             EXPECT_TRUE(c.Save(path.c_str()));
             return *Canvas::Load(path.c_str());
         }},
    };
}

TEST(ThreadCount, EveryOperationGivesTheSameBytes) {
    for (const Operation& op : Operations()) {
        // The one-thread result is the reference; 2 and 7 threads must reproduce it byte for byte.
        SetThreadCount(1);
        const Canvas alone = op.run();
        for (const int threads : {2, 7}) {
            SetThreadCount(threads);
            const Canvas split = op.run();
            // Built and trimmed results have sizes of their own, so width and height are checked
            // before the pixels.
            ASSERT_EQ(split.width, alone.width) << op.name;
            ASSERT_EQ(split.height, alone.height) << op.name;
            // EXPECT_TRUE on == reports only the operation and thread count on failure, not the
            // contents of two 640 x 480 pixel vectors.
            EXPECT_TRUE(split.pixels == alone.pixels)
                << op.name << " with " << threads << " threads";
        }
    }
    // Leaves the thread count at 0, the value the other tests also restore after changing it.
    SetThreadCount(0);
}

}  // namespace
}  // namespace bmpfx
