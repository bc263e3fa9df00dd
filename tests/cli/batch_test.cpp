// batch: every output equals `apply` of its file in a fresh process, failures
// are reported per file, and a rerun can resume.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

// Each test gets five inputs in its own TempDir, in0.bmp to in4.bmp, 7 to 11 pixels wide and 5
// high, and an output folder two levels deep that does not exist yet.
class BatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 5; ++i) {
            inputs.push_back(dir.File("in" + std::to_string(i) + ".bmp"));
            // Seeding VariedCanvas with i makes the five inputs differ in content as well as
            // width.
            ASSERT_TRUE(
                VariedCanvas(7 + i, 5, static_cast<std::uint32_t>(i)).Save(inputs.back().c_str()));
        }
    }
    // The output keeps its input's file name, placed in outDir.
    std::string Output(std::size_t i) const { return outDir + "/in" + std::to_string(i) + ".bmp"; }

    TempDir dir;
    std::vector<std::string> inputs;
    // Initialised after dir because members are built in declaration order, and dir is declared
    // first.
    std::string outDir = dir.File("out/deeper");
};

TEST_F(BatchTest, OutputsEqualApplyInFreshProcessesAndFailuresAreCounted) {
    BMPFX_SKIP_WHERE_PROGRAMS_CANNOT_START_THEMSELVES();
    const std::vector<std::string> chain{"noise=1", "sample=bilinear", "rescale=P,150",
                                         "noise-dither=3"};
    // -j 2 runs two files at a time; the chain follows the options, and every word after -- is an
    // input.
    std::vector<std::string> args{"batch", "-j", "2", "--quiet", "--out-dir", outDir};
    args.insert(args.end(), chain.begin(), chain.end());
    args.push_back("--");
    args.insert(args.end(), inputs.begin(), inputs.end());
    // A missing input makes the exit code 1 while the other five are still written.
    args.push_back(dir.File("missing.bmp"));
    const ProgramResult run = RunBmpfx(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("bmpfx: cannot read " + dir.File("missing.bmp") + ": no such file"),
              std::string::npos)
        << run.err;

    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // The reference is rewritten by a separate apply run for each input.
        const std::string reference = dir.File("reference.bmp");
        std::vector<std::string> apply{"apply", inputs[i], reference};
        apply.insert(apply.end(), chain.begin(), chain.end());
        ASSERT_EQ(RunBmpfx(apply).exitCode, 0);
        EXPECT_EQ(ReadFileBytes(Output(i)), ReadFileBytes(reference)) << inputs[i];
    }
}

TEST_F(BatchTest, ExactTurnsMirrorsAndNegateEqualApply) {
    BMPFX_SKIP_WHERE_PROGRAMS_CANNOT_START_THEMSELVES();
    for (const char* op : {"turn=90", "turn=180", "turn=270", "flip", "flop", "negate"}) {
        SCOPED_TRACE(op);
        // Each op is its own batch run over all five inputs, then compared file by file with
        // apply.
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
    BMPFX_SKIP_WHERE_PROGRAMS_CANNOT_START_THEMSELVES();
    const std::string list = dir.File("list.txt");
    std::string text;
    for (const std::string& in : inputs)
        text += in + "\n";
    WriteFileBytes(list, Bytes(text.begin(), text.end()));
    ASSERT_EQ(RunBmpfx({"batch", "--out-dir", outDir, "edges", "--files-from", list}).exitCode, 0);

    // Output 0 gets other bytes and output 1 is made read-only, so a run that wrote either would
    // change or fail on it.
    WriteFileBytes(Output(0), {'k', 'e', 'p', 't'});
    ::chmod(Output(1).c_str(), 0400);
    // With --skip-existing both stay untouched and the run still exits 0.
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
    // Each clash gives exit code 2 before any work, so even the output folder is never made.
    EXPECT_FALSE(FileExists(outDir)) << "no work, not even the folder";
}

TEST_F(BatchTest, AnImageDependentFailureIsThatFilesFailure) {
    BMPFX_SKIP_WHERE_PROGRAMS_CANNOT_START_THEMSELVES();
    // crop=0,0,8,5 needs 8 columns: in0 is 7 wide and fails with its own message, in1 is 8 wide
    // and is written.
    const ProgramResult run =
        RunBmpfx({"batch", "--out-dir", outDir, "crop=0,0,8,5", "--", inputs[0], inputs[1]});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(inputs[0] + ": crop=0,0,8,5 reaches outside the 7 x 5 image"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(FileExists(Output(0)));
    EXPECT_TRUE(FileExists(Output(1)));
}

// Lists as find and xargs write them: NUL-separated with -0, lines
// otherwise; an empty list is nothing to do.
TEST_F(BatchTest, FileListsNulSeparatedOrByLine) {
    BMPFX_SKIP_WHERE_PROGRAMS_CANNOT_START_THEMSELVES();
    const std::string list = dir.File("list");
    struct Case {
        std::string text;
        std::vector<std::string> flags;
        int exitCode;
        std::string message;  // on standard error
        std::size_t written;  // outputs in the folder
    };
    const Case cases[] = {
        {inputs[0] + '\0' + inputs[1] + '\0', {"-0"}, 0, "2 files: 2 done, 0 failed, 0 skipped", 2},
        {inputs[0] + '\0' + inputs[1], {"--null"}, 0, "2 files: 2 done", 2},
        // A carriage return belongs to the name with -0, and ends a line without.
        {inputs[0] + "\r\n\n" + inputs[1] + "\r\n", {}, 0, "2 files: 2 done", 2},
        {inputs[0] + "\r" + '\0', {"-0"}, 1, "1 file: 0 done, 1 failed", 0},
        {inputs[0] + "\n" + inputs[1] + '\0' + "x\n",
         {},
         2,
         "--files-from " + list + ": line 2 holds a NUL byte; -0 reads",
         0},
        {"", {}, 0, "bmpfx: 0 files\n", 0},
        {"", {"-0"}, 0, "bmpfx: 0 files\n", 0},
        {"\n\n", {}, 0, "bmpfx: 0 files\n", 0},
    };
    for (const Case& c : cases) {
        // The folder is cleared every round, so written counts only this case's outputs.
        std::filesystem::remove_all(outDir);
        WriteFileBytes(list, Bytes(c.text.begin(), c.text.end()));
        std::vector<std::string> args{"batch", "--out-dir", outDir, "--files-from", list};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back("edges");
        const ProgramResult run = RunBmpfx(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A folder never made counts as zero outputs.
        const std::size_t written = std::filesystem::exists(outDir)
                                        ? static_cast<std::size_t>(std::distance(
                                              std::filesystem::directory_iterator(outDir),
                                              std::filesystem::directory_iterator()))
                                        : 0;
        EXPECT_EQ(written, c.written) << c.message;
    }
    // Nothing after -- and no list is also zero files.
    const ProgramResult nothing = RunBmpfx({"batch", "--out-dir", outDir, "edges", "--"});
    EXPECT_EQ(nothing.exitCode, 0) << nothing.err;
    EXPECT_EQ(nothing.err, "bmpfx: 0 files\n");
    // find writes NUL-separated names to the pipe, and --files-from - reads them from standard
    // input.
    const ProgramResult piped = RunBmpfxShell("find " + dir.path() +
                                              " -name 'in[01].bmp' -print0 | \"$BMPFX\" batch -0 "
                                              "--files-from - --out-dir " +
                                              outDir + " edges");
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_NE(piped.err.find("2 files: 2 done"), std::string::npos) << piped.err;
}

TEST_F(BatchTest, TheSameFileTwiceIsRunOnceAndCountedAsSkipped) {
    BMPFX_SKIP_WHERE_PROGRAMS_CANNOT_START_THEMSELVES();
    const std::string link = dir.File("link.bmp");
    ASSERT_EQ(::link(inputs[0].c_str(), link.c_str()), 0);
    const std::string again = dir.path() + "/./in0.bmp";
    // in0 appears three ways: as itself, through a path with ./ in it, and through a hard link.
    // Only the first runs; the other two are warned about and counted as skipped, so link.bmp is
    // never written.
    const ProgramResult run =
        RunBmpfx({"batch", "--out-dir", outDir, "edges", "--", inputs[0], again, inputs[1], link});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("warning: " + again + " is the same file as " + inputs[0] + "; skipped"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("warning: " + link + " is the same file as " + inputs[0]),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("bmpfx: 4 files: 2 done, 0 failed, 2 skipped\n"), std::string::npos)
        << run.err;
    EXPECT_FALSE(FileExists(outDir + "/link.bmp"));
}

// Each failure line names its file once, whoever wrote the message.
TEST_F(BatchTest, AFailureNamesItsFileOnce) {
    BMPFX_SKIP_WHERE_PROGRAMS_CANNOT_START_THEMSELVES();
    const std::string cut = dir.File("cut.bmp");
    Bytes bytes = ReadFileBytes(inputs[0]);
    // Losing the last ten bytes leaves the file short inside its pixel data.
    bytes.resize(bytes.size() - 10);
    WriteFileBytes(cut, bytes);
    const ProgramResult run =
        RunBmpfx({"batch", "--out-dir", outDir, "crop=0,0,8,5", "--", cut, inputs[0]});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("bmpfx: cannot read " + cut + ": file ends inside the pixel data"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("bmpfx: " + inputs[0] + ": crop=0,0,8,5 reaches outside"),
              std::string::npos)
        << run.err;
    // Searching again past the first match must find nothing, so each path appears once in all of
    // standard error.
    for (const std::string& path : {cut, inputs[0]}) {
        const std::size_t first = run.err.find(path);
        EXPECT_EQ(run.err.find(path, first + 1), std::string::npos) << run.err;
    }
}

// An output that is an input under another name, a hard link or a symbolic
// link in DIR, would overwrite it: a usage error naming both, before any work.
TEST_F(BatchTest, AnOutputThatIsAnInputUnderAnotherNameIsAUsageError) {
    const std::string hlin = dir.File("hlin");
    const std::string hlout = dir.File("hlout");
    ASSERT_EQ(::mkdir(hlin.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(hlout.c_str(), 0755), 0);
    const std::string picture = hlin + "/pic.bmp";
    WriteFileBytes(picture, ReadFileBytes(inputs[0]));
    // The output path in hlout is a hard link to the input in hlin, so writing it would overwrite
    // the input though the folders differ.
    ASSERT_EQ(::link(picture.c_str(), (hlout + "/pic.bmp").c_str()), 0);
    const ProgramResult linked = RunBmpfx({"batch", "--out-dir", hlout, "blur=5", "--", picture});
    EXPECT_EQ(linked.exitCode, 2) << linked.err;
    EXPECT_NE(linked.err.find("the output of " + picture + " would replace it: " + hlout +
                              "/pic.bmp is the same file as " + picture),
              std::string::npos)
        << linked.err;
    // The refused run leaves the input unchanged.
    EXPECT_EQ(ReadFileBytes(picture), ReadFileBytes(inputs[0]));

    // The output of in0.bmp is a link to in1.bmp, a later input.
    ASSERT_EQ(::symlink(inputs[1].c_str(), (hlout + "/in0.bmp").c_str()), 0);
    const Bytes second = ReadFileBytes(inputs[1]);
    const ProgramResult symbolic =
        RunBmpfx({"batch", "--out-dir", hlout, "blur=5", "--", inputs[0], inputs[1]});
    EXPECT_EQ(symbolic.exitCode, 2) << symbolic.err;
    EXPECT_NE(symbolic.err.find("the output of " + inputs[0] + " would replace " + inputs[1] +
                                ": " + hlout + "/in0.bmp is the same file as " + inputs[1]),
              std::string::npos)
        << symbolic.err;
    EXPECT_EQ(ReadFileBytes(inputs[1]), second);
    // The refusal comes before any output, so in1's output never appears.
    EXPECT_FALSE(FileExists(hlout + "/in1.bmp"));
}

// --skip-existing leaves alone only outputs that are files already: a
// dangling link at the output is written through, and a folder there fails.
TEST_F(BatchTest, SkipExistingRunsADanglingLinkAndAFolder) {
    BMPFX_SKIP_WHERE_PROGRAMS_CANNOT_START_THEMSELVES();
    std::filesystem::create_directories(outDir);
    const std::string target = dir.File("made.bmp");
    // Output 0 is a link to a file not made yet, output 1 a folder, output 2 a plain file.
    ASSERT_EQ(::symlink(target.c_str(), Output(0).c_str()), 0);
    ASSERT_EQ(::mkdir(Output(1).c_str(), 0755), 0);
    WriteFileBytes(Output(2), {'k', 'e', 'p', 't'});
    const ProgramResult run = RunBmpfx({"batch", "--skip-existing", "--out-dir", outDir, "edges",
                                        "--", inputs[0], inputs[1], inputs[2]});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cannot write " + Output(1) + ": is a folder"), std::string::npos)
        << run.err;
    // The folder fails, the existing file is skipped, and only the dangling link is written, hence
    // 1 done, 1 failed, 1 skipped and exit code 1.
    EXPECT_NE(run.err.find("bmpfx: 3 files: 1 done, 1 failed, 1 skipped\n"), std::string::npos)
        << run.err;
    const std::string reference = dir.File("reference.bmp");
    ASSERT_EQ(RunBmpfx({"apply", inputs[0], reference, "edges"}).exitCode, 0);
    // The write went through the link into made.bmp and matches apply.
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(reference));
    EXPECT_EQ(ReadFileBytes(Output(2)), (Bytes{'k', 'e', 'p', 't'}));
}

// The synopsis, in the help and the manual page, puts --files-from among the
// options, before the -- after which every word is an IN; and it can be
// followed as written.
TEST_F(BatchTest, TheSynopsisCanBeFollowed) {
    const std::string help = RunBmpfx({"batch", "--help"}).out;
    // The usage block is the help text up to the first blank line.
    const std::string usage = help.substr(0, help.find("\n\n"));
    EXPECT_LT(usage.find("[--files-from FILE [-0]]"), usage.find("[-- IN...]")) << usage;
    const Bytes bytes = ReadFileBytes(SourcePath("man/bmpfx.1"));
    std::string manual(bytes.begin(), bytes.end());
    // The manual's batch synopsis runs from its .B line to the next .br; roff writes each hyphen
    // as \-, hence files\-from.
    manual = manual.substr(manual.find(".B bmpfx batch"));
    manual = manual.substr(0, manual.find(".br"));
    EXPECT_LT(manual.find("files\\-from"), manual.find("IN..."));

    // The text checks above run even where the program-starting part is skipped.
    BMPFX_SKIP_WHERE_PROGRAMS_CANNOT_START_THEMSELVES();
    const std::string list = dir.File("list");
    // The list holds in1 with no trailing newline and in0 follows --; both outputs must be
    // written.
    WriteFileBytes(list, Bytes(inputs[1].begin(), inputs[1].end()));
    const ProgramResult run = RunBmpfx(
        {"batch", "--quiet", "--files-from", list, "--out-dir", outDir, "edges", "--", inputs[0]});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(FileExists(Output(0)));
    EXPECT_TRUE(FileExists(Output(1)));
}

}  // namespace
}  // namespace bmpfx::testing
