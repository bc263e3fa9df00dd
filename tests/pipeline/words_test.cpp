// Operation words: names, named values and modes match in any letter case,
// while file names keep theirs.
#include <bmpfx/pipeline/chain.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

// The pixels the words make of a small varied image, or the problem.
std::string RunWords(const std::vector<std::string>& words, std::vector<Rgba>& pixels) {
    std::string problem;
    const auto chain = Chain::Parse(words, {}, problem);
    if (!chain) return problem;
    Flow flow = Flow::FromCanvas(testing::VariedCanvas(19, 13, 5));
    if (const auto failure = chain->Run(flow)) return failure->message;
    Canvas canvas;
    if (const auto failure = flow.TakeCanvas(canvas)) return failure->message;
    pixels = canvas.pixels;
    return "";
}

TEST(WordsTest, NamesNamedValuesAndModesIgnoreLetterCase) {
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases{
        {{"NEGATE"}, {"negate"}},
        {{"Flip", "FLOP"}, {"flip", "flop"}},
        {{"isolate=RED"}, {"isolate=red"}},
        {{"Isolate=Alpha"}, {"isolate=alpha"}},
        {{"SAMPLE=BILINEAR", "Rotate=30"}, {"sample=bilinear", "rotate=30"}},
        {{"sample=Gaussian", "resize=1.5,0.5"}, {"sample=gaussian", "resize=1.5,0.5"}},
        {{"RESCALE=p,50"}, {"rescale=P,50"}},
        {{"Floyd-Steinberg=2", "BLUR=3"}, {"floyd-steinberg=2", "blur=3"}},
    };
    // SCOPED_TRACE tags any failure with the first word of the case. An ASSERT failure ends the
    // whole test, not just this case.
    for (const auto& [given, lower] : cases) {
        SCOPED_TRACE(given.front());
        std::vector<Rgba> got;
        std::vector<Rgba> want;
        ASSERT_EQ(RunWords(given, got), "");
        ASSERT_EQ(RunWords(lower, want), "");
        EXPECT_EQ(got, want);
    }
}

// Messages quote the word exactly as typed, while a suggestion is given in lower case. In the
// paste case the path's own letter case must survive into the message.
TEST(WordsTest, ProblemsQuoteTheWordAsGiven) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"BLURR=3", "unknown operation: BLURR (did you mean blur?)"},
        {"FLIPP", "unknown operation: FLIPP (did you mean flip?)"},
        {"ISOLATE=Purple",
         "ISOLATE=Purple: the channel must be red, green, blue, alpha or 0 to 3, "
         "not Purple"},
        {"FLIP=1", "FLIP takes no value"},
        // The file name keeps its case.
        {"PASTE=/nonexistent/Photo.BMP,0,0",
         "paste: cannot read /nonexistent/Photo.BMP: no such file or directory"},
    };
    // The pixels are never checked here; RunWords writes them only on success.
    for (const auto& [word, message] : cases) {
        std::vector<Rgba> pixels;
        EXPECT_EQ(RunWords({word}, pixels), message);
    }
}

}  // namespace
}  // namespace bmpfx
