// Chains of operation words: a result left as rows (mosaic, rotate) is the
// canvas operation's result, whether it is written, built for the next stage
// or made straight from the loaded bitmap.
#include <bmpfx/pipeline/chain.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <bmpfx/bmp/wide_reader.h>

#include "bmp/row_file.h"
#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::VariedCanvas;

// Builds a bitmap from the seed-7 test canvas, moving each pixel from the canvas's r, g, b, a
// fields into BGRA order. Both paths in a test then start from the same pixels, one through
// Flow::FromBitmap and the other through Canvas::FromBitmap.
Bitmap VariedBitmap(int w, int h) {
    const Canvas canvas = VariedCanvas(w, h, 7);
    Bitmap bitmap;
    bitmap.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba p = canvas.At(x, y);
            bitmap.SetPixel(x, y, BgraPixel{p.b, p.g, p.r, p.a});
        }
    return bitmap;
}

// Parses with an empty second argument, and a rejected chain reports its problem through
// EXPECT_TRUE. Every caller passes words that are meant to parse.
Chain Parsed(const std::vector<std::string>& words) {
    std::string problem;
    auto chain = Chain::Parse(words, {}, problem);
    EXPECT_TRUE(chain) << problem;
    return std::move(*chain);
}

// Pairs a chain's words with the same operations called directly on a canvas, which gives the
// expected result.
struct Case {
    std::vector<std::string> words;
    std::function<CanvasResult(Canvas&)> direct;
};

TEST(ChainTest, RowsLeftUnmadeGiveTheCanvasOperationsResult) {
    const std::vector<Case> cases{
        {{"mosaic=5"}, [](Canvas& c) { return c.ChannelMosaic(5); }},
        {{"negate", "mosaic=3"},
         [](Canvas& c) {
             c.Negate();
             return c.ChannelMosaic(3);
         }},
        {{"mosaic=4", "blur=3"},
         [](Canvas& c) {
             // ChannelMosaic gives a new canvas, so the blur is applied to that result in place
             // and then returned.
             CanvasResult m = c.ChannelMosaic(4);
             m->Blur(3);
             return m;
         }},
        {{"rotate=30"}, [](Canvas& c) { return c.Rotate(30); }},
        {{"rotate=-12", "mosaic=2", "rotate=5"},
         [](Canvas& c) { return c.Rotate(-12)->ChannelMosaic(2)->Rotate(5); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.words.front() + " ... (" + std::to_string(test.words.size()) + ")");
        Flow flow = Flow::FromBitmap(VariedBitmap(37, 23));
        // Run gives back a failure that is empty on success, so ASSERT_FALSE means every stage
        // ran. TakeCanvas below follows the same convention.
        ASSERT_FALSE(Parsed(test.words).Run(flow));
        Canvas got;
        ASSERT_FALSE(flow.TakeCanvas(got));

        CanvasResult loaded = Canvas::FromBitmap(VariedBitmap(37, 23));
        CanvasResult want = test.direct(*loaded);
        ASSERT_TRUE(want);
        EXPECT_EQ(got.width, want->width);
        EXPECT_EQ(got.height, want->height);
        EXPECT_EQ(got.pixels, want->pixels);
    }
}

// Each word fits the 37 x 23 image badly in its own way. crop=30,0,10,10 ends at x 40, past width
// 37. 0.01 x 37 = 0.37 becomes width 0. 1000 x 37 = 37000 and 1000 x 23 = 23000 give a product
// over the limit. 1e308 x 37 overflows to inf. The rescale message shows sides of 37 x 100000 and
// 23 x 100000. The missing paste file is the one case reported as kError rather than kArgument.
TEST(ChainTest, FailuresSayWhetherTheValueOrTheImageIsAtFault) {
    const struct {
        std::string word;
        StageFailure::Kind kind;
        std::string message;
    } cases[] = {
        {"crop=30,0,10,10", StageFailure::Kind::kArgument,
         "crop=30,0,10,10 reaches outside the 37 x 23 image"},
        {"resize=0.01,1", StageFailure::Kind::kArgument,
         "resize=0.01,1: a 37 x 23 image would become 0 x 23 pixels"},
        {"crop=0,0,0,0", StageFailure::Kind::kArgument,
         "crop=0,0,0,0: the rectangle is 0 x 0 pixels; its width and height must be 1 or more"},
        // Sizes too large are given as the scale makes them, not as an int holds them.
        {"resize=1000,1000", StageFailure::Kind::kArgument,
         "resize=1000,1000: a 37 x 23 image would become 37000 x 23000 pixels, more than the "
         "limit of 268435456"},
        {"resize=1e308,1", StageFailure::Kind::kArgument,
         "resize=1e+308,1: a 37 x 23 image would become inf x 23 pixels, more than the limit of "
         "268435456"},
        {"rescale=P,10000000", StageFailure::Kind::kArgument,
         "rescale: a 37 x 23 image would become 3700000 x 2300000 pixels, more than the limit of "
         "268435456"},
        {"paste=/nonexistent/x.bmp,0,0", StageFailure::Kind::kError,
         "paste: cannot read /nonexistent/x.bmp: no such file or directory"},
    };
    // Each word is run alone on a fresh flow, and a failure must come back with the expected kind
    // and exact text.
    for (const auto& test : cases) {
        Flow flow = Flow::FromBitmap(VariedBitmap(37, 23));
        const auto failure = Parsed({test.word}).Run(flow);
        ASSERT_TRUE(failure) << test.word;
        EXPECT_EQ(failure->kind, test.kind) << test.word;
        EXPECT_EQ(failure->message, test.message);
    }
}

// The needs run from kRow for brightness, crop and flop, through kWindow for resize and edges, to
// kWhole for blur and noise. The full chain reports drawing random values, and blur alone does
// not.
TEST(ChainTest, StagesDeclareWhatTheyNeed) {
    const Chain chain = Parsed(
        {"brightness=2", "crop=0,0,2,2", "flop", "resize=2,2", "edges", "blur=3", "noise=1"});
    std::vector<StageNeed> needs;
    for (const Stage& stage : chain.Stages())
        needs.push_back(stage.need);
    EXPECT_EQ(needs, (std::vector<StageNeed>{StageNeed::kRow, StageNeed::kRow, StageNeed::kRow,
                                             StageNeed::kWindow, StageNeed::kWindow,
                                             StageNeed::kWhole, StageNeed::kWhole}));
    EXPECT_TRUE(chain.DrawsRandom());
    EXPECT_FALSE(Parsed({"blur=3"}).DrawsRandom());
}

// Each fusion of adjacent table stages gives, in one stage, the bytes the
// canvas operations give one after another.
TEST(ChainTest, AdjacentTableStagesFuseIntoOneWithTheSameBytes) {
    using Step = std::function<void(Canvas&)>;
    // Each word is paired with the canvas call it should equal. isolate=green maps to channel 1
    // and isolate=alpha to channel 3.
    const std::vector<std::pair<std::string, Step>> steps{
        {"brightness=1.3", [](Canvas& c) { c.AdjustBrightness(1.3); }},
        {"brightness=0.45", [](Canvas& c) { c.AdjustBrightness(0.45); }},
        {"contrast=1.7", [](Canvas& c) { c.AdjustContrast(1.7); }},
        {"contrast=-0.4", [](Canvas& c) { c.AdjustContrast(-0.4); }},
        {"isolate=green", [](Canvas& c) { c.IsolateChannel(1); }},
        {"isolate=alpha", [](Canvas& c) { c.IsolateChannel(3); }},
        {"posterize=3", [](Canvas& c) { c.Posterize(3); }},
        {"posterize=1", [](Canvas& c) { c.Posterize(1); }},
        {"negate", [](Canvas& c) { c.Negate(); }},
    };
    // Every ordered pair, and all of them in a row.
    std::vector<std::vector<std::size_t>> chains;
    // With nine steps this makes 81 ordered pairs, repeats included. The chain of eight pushed
    // after them mixes all five operations.
    for (std::size_t i = 0; i < steps.size(); ++i)
        for (std::size_t j = 0; j < steps.size(); ++j)
            chains.push_back({i, j});
    chains.push_back({0, 2, 4, 8, 6, 1, 3, 7});
    // The expected canvas gets the steps one after another, while the parsed chain must hold
    // exactly one stage that gives the same pixels.
    for (const auto& picked : chains) {
        std::vector<std::string> words;
        Canvas want = VariedCanvas(29, 17, 3);
        for (const std::size_t k : picked) {
            words.push_back(steps[k].first);
            steps[k].second(want);
        }
        const Chain chain = Parsed(words);
        // With one fused stage, the trace names the pair through that stage's word.
        SCOPED_TRACE(chain.Stages().front().word);
        ASSERT_EQ(chain.Stages().size(), 1u);
        Flow flow = Flow::FromCanvas(VariedCanvas(29, 17, 3));
        ASSERT_FALSE(chain.Run(flow));
        Canvas got;
        ASSERT_FALSE(flow.TakeCanvas(got));
        EXPECT_EQ(got.pixels, want.pixels);
    }
    // Anything else between them keeps them apart.
    EXPECT_EQ(Parsed({"brightness=2", "saturation=0.5", "contrast=2", "blur=3", "posterize=2"})
                  .Stages()
                  .size(),
              5u);
}

// A chain over a file's rows, decoded as they are needed, writes what it
// writes over the file's loaded bitmap at every depth: the stages that make a
// row from a row (a resize, from the row it samples) held back for the rows, and the file loaded
// for a stage that needs it whole, with what was held back made first.
TEST(ChainTest, AChainOverAFilesRowsWritesWhatItWritesOverTheLoadedFile) {
    // For each stored depth, chain and output depth (3 x 20 x 6 = 360 runs), the chain runs once
    // over rows decoded from the file and once over the file loaded whole. Both are written at the
    // same depth and the two files must match byte for byte.
    testing::TempDir dir;
    const std::vector<std::vector<std::string>> chains{
        {"brightness=1.3", "contrast=0.6"},
        {"negate", "saturation=0.4"},
        {"saturation=1.7", "brightness=1.2", "contrast=1.1", "negate"},
        {"ordered-dither=2"},
        {"isolate=alpha", "mosaic=4", "posterize=2"},
        {"brightness=1.4", "mosaic=5", "negate", "contrast=0.7"},
        {"mosaic=3", "mosaic=2"},
        {"mosaic=6", "negate", "blur=2"},
        {"posterize=3", "crop=3,4,20,11", "negate"},
        {"crop=5,2,31,19", "ordered-dither=3", "crop=1,3,27,14", "flop"},
        {"flop", "saturation=0.2", "mosaic=3", "crop=0,9,40,18"},
        {"crop=0,0,41,1", "flop"},
        {"brightness=20", "contrast=30", "saturation=1.5", "crop=2,2,30,20", "flop", "blur=3"},
        {"ordered-dither=1", "saturation=2", "edges"},
        {"flop", "crop=4,6,9,9", "rotate=20"},
        {"resize=0.5,0.5"},
        {"resize=1.7,2.3", "ordered-dither=2"},
        {"crop=3,2,30,21", "resize=0.37,0.61", "flop", "resize=2.5,3", "mosaic=3"},
        {"resize=0.9,0.4", "saturation=1.3", "blur=2"},
        {"blur=3"},
    };
    // The same pixels stored at three depths: every decoder's rows.
    Bitmap source = VariedBitmap(41, 27);
    for (const int stored : {32, 24, 8}) {
        const std::string in = dir.File("in" + std::to_string(stored) + ".bmp");
        // SetBitDepth changes the source in place before each write. The row path and the whole
        // path both read back that same file, so whatever storing at this depth does to the pixels
        // applies to both.
        ASSERT_TRUE(source.SetBitDepth(stored));
        ASSERT_TRUE(source.WriteToFile(in.c_str()));
        for (const auto& words : chains) {
            for (const int depth : {1, 4, 8, 16, 24, 32}) {
                SCOPED_TRACE(words.front() + " (" + std::to_string(words.size()) + ") from " +
                             std::to_string(stored) + " at " + std::to_string(depth));
                const Chain chain = Parsed(words);
                // A fresh row file is opened for each run, because the flow takes the file by
                // move.
                auto file = BmpRowFile::Open(in.c_str());
                ASSERT_TRUE(file);
                Flow rows = Flow::FromFile(std::move(file));
                ASSERT_FALSE(chain.Run(rows));
                // SaveAndRelease returns true when the file was written at the given depth.
                ASSERT_TRUE(rows.SaveAndRelease(dir.File("rows.bmp").c_str(), depth));

                Bitmap loaded;
                ASSERT_EQ(ReadBmpFile(in.c_str(), loaded).result, ReadResult::kOk);
                Flow whole = Flow::FromBitmap(std::move(loaded));
                ASSERT_FALSE(chain.Run(whole));
                ASSERT_TRUE(whole.SaveAndRelease(dir.File("whole.bmp").c_str(), depth));
                EXPECT_EQ(testing::ReadFileBytes(dir.File("rows.bmp")),
                          testing::ReadFileBytes(dir.File("whole.bmp")));
            }
        }
    }
}

// A file that shrinks after it was opened as rows fails whatever reads its
// rows, with the reason: written as rows, made whole from the rows a stage
// needs, or loaded whole.
TEST(ChainTest, AFileCutAfterOpeningIsAReadFailureWithItsReason) {
    // The image is 700 x 1200 and is cut to a third, so rows run out well before the last row.
    // Chains of row stages still run and fail only when saving. Chains with blur need the image
    // whole, so Run itself fails with kError.
    testing::TempDir dir;
    const std::string in = dir.File("in.bmp");
    Bitmap source = VariedBitmap(700, 1200);
    ASSERT_TRUE(source.WriteToFile(in.c_str()));
    const testing::Bytes whole = testing::ReadFileBytes(in);
    // The file's rows, opened, and then the file cut to a third.
    const auto cutRows = [&] {
        testing::WriteFileBytes(in, whole);
        auto file = BmpRowFile::Open(in.c_str());
        EXPECT_TRUE(file);
        testing::WriteFileBytes(in,
                                testing::Bytes(whole.begin(), whole.begin() + whole.size() / 3));
        return Flow::FromFile(std::move(file));
    };
    // The same reason is expected whether the rows are read while saving or while the image is
    // made whole for blur.
    const std::string why = "file ends before its last row: it shrank while it was read";
    for (const auto& words :
         {std::vector<std::string>{"negate"}, {"crop=1,1,600,1100", "negate"}}) {
        SCOPED_TRACE(words.front());
        Flow flow = cutRows();
        ASSERT_FALSE(Parsed(words).Run(flow));
        std::string readFailure;
        // The third argument receives the read failure's reason, which is separate from the false
        // return.
        EXPECT_FALSE(flow.SaveAndRelease(dir.File("out.bmp").c_str(), 24, &readFailure));
        EXPECT_EQ(readFailure, why);
    }
    for (const auto& words :
         {std::vector<std::string>{"blur=2"}, {"crop=1,1,600,1100", "blur=2"}}) {
        SCOPED_TRACE(words.front());
        Flow flow = cutRows();
        const auto failure = Parsed(words).Run(flow);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, StageFailure::Kind::kError);
        // When a stage needs the whole image, the reason comes inside the stage failure's message,
        // after a fixed prefix.
        EXPECT_EQ(failure->message, "cannot read the image: " + why);
    }
}

}  // namespace
}  // namespace bmpfx
