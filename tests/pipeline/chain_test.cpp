// Chains of operation words: a result left as rows (mosaic, rotate) is the
// canvas operation's result, whether it is written, built for the next stage
// or made straight from the loaded bitmap.
#include <bmpfx/pipeline/chain.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

using testing::VariedCanvas;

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

Chain Parsed(const std::vector<std::string>& words) {
    std::string problem;
    auto chain = Chain::Parse(words, {}, problem);
    EXPECT_TRUE(chain) << problem;
    return std::move(*chain);
}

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
        {"paste=/nonexistent/x.bmp,0,0", StageFailure::Kind::kError,
         "paste: cannot read /nonexistent/x.bmp: no such file or directory"},
    };
    for (const auto& test : cases) {
        Flow flow = Flow::FromBitmap(VariedBitmap(37, 23));
        const auto failure = Parsed({test.word}).Run(flow);
        ASSERT_TRUE(failure) << test.word;
        EXPECT_EQ(failure->kind, test.kind) << test.word;
        EXPECT_EQ(failure->message, test.message);
    }
}

TEST(ChainTest, StagesDeclareWhatTheyNeed) {
    const Chain chain = Parsed({"brightness=2", "crop=0,0,2,2", "edges", "blur=3", "noise=1"});
    std::vector<StageNeed> needs;
    for (const Stage& stage : chain.Stages())
        needs.push_back(stage.need);
    EXPECT_EQ(needs, (std::vector<StageNeed>{StageNeed::kRow, StageNeed::kRow, StageNeed::kWindow,
                                             StageNeed::kWhole, StageNeed::kWhole}));
    EXPECT_TRUE(chain.DrawsRandom());
    EXPECT_FALSE(Parsed({"blur=3"}).DrawsRandom());
}

}  // namespace
}  // namespace bmpfx
