// batch: every output equals `apply` of its file in a fresh process, failures
// are reported per file, and a rerun can resume.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace bmpfx::testing {
namespace {

class BatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 5; ++i) {
            inputs.push_back(dir.File("in" + std::to_string(i) + ".bmp"));
            ASSERT_TRUE(
                VariedCanvas(7 + i, 5, static_cast<std::uint32_t>(i)).Save(inputs.back().c_str()));
        }
    }
    std::string Output(std::size_t i) const { return outDir + "/in" + std::to_string(i) + ".bmp"; }

    TempDir dir;
    std::vector<std::string> inputs;
    std::string outDir = dir.File("out/deeper");
};

TEST_F(BatchTest, OutputsEqualApplyInFreshProcessesAndFailuresAreCounted) {
    const std::vector<std::string> chain{"noise=1", "sample=bilinear", "rescale=P,150",
                                         "noise-dither=3"};
    std::vector<std::string> args{"batch", "-j", "2", "--quiet", "--out-dir", outDir};
    args.insert(args.end(), chain.begin(), chain.end());
    args.push_back("--");
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.push_back(dir.File("missing.bmp"));
    const ProgramResult run = RunBmpfx(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(dir.File("missing.bmp") + ": cannot read"), std::string::npos)
        << run.err;

    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string reference = dir.File("reference.bmp");
        std::vector<std::string> apply{"apply", inputs[i], reference};
        apply.insert(apply.end(), chain.begin(), chain.end());
        ASSERT_EQ(RunBmpfx(apply).exitCode, 0);
        EXPECT_EQ(ReadFileBytes(Output(i)), ReadFileBytes(reference)) << inputs[i];
    }
}

TEST_F(BatchTest, ExactTurnsMirrorsAndNegateEqualApply) {
    for (const char* op : {"turn=90", "turn=180", "turn=270", "flip", "flop", "negate"}) {
        SCOPED_TRACE(op);
        std::vector<std::string> args{"batch", "--quiet", "--out-dir", outDir, op, "--"};
        args.insert(args.end(), inputs.begin(), inputs.end());
        ASSERT_EQ(RunBmpfx(args).exitCode, 0);
        const std::string reference = dir.File("reference.bmp");
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            ASSERT_EQ(RunBmpfx({"apply", inputs[i], reference, op}).exitCode, 0);
            EXPECT_EQ(ReadFileBytes(Output(i)), ReadFileBytes(reference)) << inputs[i];
        }
    }
}

TEST_F(BatchTest, FilesFromAListAndSkipExistingRewritesNothing) {
    const std::string list = dir.File("list.txt");
    std::string text;
    for (const std::string& in : inputs)
        text += in + "\n";
    WriteFileBytes(list, Bytes(text.begin(), text.end()));
    ASSERT_EQ(RunBmpfx({"batch", "--out-dir", outDir, "edges", "--files-from", list}).exitCode, 0);

    WriteFileBytes(Output(0), {'k', 'e', 'p', 't'});
    ::chmod(Output(1).c_str(), 0400);
    const ProgramResult run = RunBmpfx({"batch", "--skip-existing", "--progress", "--out-dir",
                                        outDir, "blur=2", "--files-from", list});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(Output(0)), (Bytes{'k', 'e', 'p', 't'}));
    // Every file was skipped: none was run, so none counts toward the rate.
    EXPECT_NE(run.err.find("5/5 done, 0.0 files/s"), std::string::npos) << run.err;
}

TEST_F(BatchTest, ClashesAreUsageErrorsBeforeAnyWork) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"batch", "--out-dir", outDir, "edges", "--", inputs[0], dir.File("x/in0.bmp")},
         "would both be written to"},
        {{"batch", "--out-dir", dir.path(), "edges", "--", inputs[0]}, "would replace it"},
        {{"batch", "--out-dir", outDir, "edges", "--", "-"}, "- cannot be an input"},
        {{"batch", "--out-dir", outDir, "--progress", "--quiet", "edges", "--", inputs[0]},
         "cannot go together"},
        {{"batch", "--out-dir", outDir, "blur=7", "--", inputs[0]}, "kernel must be"},
    };
    for (const auto& c : cases) {
        const ProgramResult run = RunBmpfx(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(FileExists(outDir)) << "no work, not even the folder";
}

TEST_F(BatchTest, AnImageDependentFailureIsThatFilesFailure) {
    const ProgramResult run =
        RunBmpfx({"batch", "--out-dir", outDir, "crop=0,0,8,5", "--", inputs[0], inputs[1]});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(inputs[0] + ": crop=0,0,8,5 reaches outside the 7 x 5 image"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(FileExists(Output(0)));
    EXPECT_TRUE(FileExists(Output(1)));
}

}  // namespace
}  // namespace bmpfx::testing
