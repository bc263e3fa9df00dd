// Inputs whose image takes 16 MiB or more are decoded a band of rows at a time
// as they are written, at every depth, through every stage that makes a row
// from a row; a top-down file is always read whole. The same image stored
// both ways must give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

// An odd width, so that rows carry padding, and 4 x 2101 x 2000 bytes decoded:
// just over the 16 MiB from which rows are read on demand.
constexpr int kWidth = 2101;
constexpr int kHeight = 2000;

// The same pixels, stored top-down: the file's rows in the other order and a
// negative height.
Bytes TopDown(const Bytes& bottomUp, int width, int height, int bitsPerPixel) {
    const std::size_t kHeaders = 54 + (bitsPerPixel <= 8 ? std::size_t{4} << bitsPerPixel : 0);
    const std::size_t stride = (static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32 * 4;
    Bytes out(bottomUp.begin(), bottomUp.begin() + kHeaders);
    for (int row = height - 1; row >= 0; --row) {
        const auto start = bottomUp.begin() + static_cast<std::ptrdiff_t>(kHeaders + row * stride);
        out.insert(out.end(), start, start + static_cast<std::ptrdiff_t>(stride));
    }
    const auto negative = static_cast<std::uint32_t>(-height);
    for (int i = 0; i < 4; ++i)
        out[22 + i] = static_cast<std::uint8_t>(negative >> (8 * i));
    return out;
}

TEST(LargeInputTest, RowsReadOnDemandGiveTheBytesOfTheWholeImage) {
    const TempDir dir;
    const std::string bottomUp = dir.File("bottom-up.bmp");
    const std::string topDown = dir.File("top-down.bmp");
    const std::vector<std::vector<std::string>> commands = {
        {"convert"},
        {"convert", "--depth", "32"},
        {"convert", "--depth", "8"},
        {"convert", "--depth", "1"},
        {"convert", "--depth", "16"},
        {"apply", "brightness=1.2", "contrast=1.3", "isolate=red", "posterize=3"},
        {"apply", "negate", "brightness=0.9"},
        {"apply", "--depth", "32", "mosaic=7", "contrast=0.8"},
        {"apply", "--depth", "4", "brightness=1.1", "saturation=1.4", "crop=100,50,1800,1700",
         "flop", "ordered-dither=3"},
        {"apply", "--depth", "8", "flop", "mosaic=9", "saturation=0.5"},
        {"apply", "crop=3,1990,2098,10", "blur=3"},
        {"apply", "brightness=1.3", "flop", "resize=0.5,0.9", "edges"},
        {"apply", "resize=0.07,0.03"},
        {"apply", "--depth", "16", "crop=200,300,1500,1600", "resize=1.5,2.2", "flop"},
        {"apply", "blur=3"},
    };
    // An indexed file too, whose own palette a convert keeps.
    for (const int depth : {24, 8}) {
        ASSERT_TRUE(VariedCanvas(kWidth, kHeight).SaveAtDepth(bottomUp.c_str(), depth));
        WriteFileBytes(topDown, TopDown(ReadFileBytes(bottomUp), kWidth, kHeight, depth));
        for (const auto& command : commands) {
            std::string shown = "from " + std::to_string(depth) + " bits: ";
            for (const std::string& word : command)
                shown += word + " ";
            std::vector<std::string> streamed = command;
            std::vector<std::string> whole = command;
            const std::string streamedOut = dir.File("streamed.bmp");
            const std::string wholeOut = dir.File("whole.bmp");
            // IN and OUT go after the options, before the operations.
            const auto files =
                std::find_if(command.begin() + 1, command.end(), [](const std::string& w) {
                    return w.find('=') != std::string::npos || w == "negate" || w == "flop";
                });
            const auto at = files - command.begin();
            streamed.insert(streamed.begin() + at, {bottomUp, streamedOut});
            whole.insert(whole.begin() + at, {topDown, wholeOut});
            const ProgramResult fromRows = RunBmpfx(streamed);
            ASSERT_EQ(fromRows.exitCode, 0) << shown << fromRows.err;
            const ProgramResult fromWhole = RunBmpfx(whole);
            ASSERT_EQ(fromWhole.exitCode, 0) << shown << fromWhole.err;
            EXPECT_TRUE(ReadFileBytes(streamedOut) == ReadFileBytes(wholeOut)) << shown;
        }
    }
}

}  // namespace
}  // namespace bmpfx::testing
