// Standard input and output as files: "-" reads a pipe once, and standard
// output receives the whole file or nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

// Each test gets a fresh folder holding a 40 x 30 image saved at 32 bits.
class StreamsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(VariedCanvas(40, 30).SaveAtDepth(input.c_str(), 32)); }
    TempDir dir;
    std::string input = dir.File("in.bmp");
};

// Each case first runs its file form, which rewrites reference, and then its piped form into
// piped. The two must be byte for byte equal, so every case is checked against its own reference.
TEST_F(StreamsTest, PipesGiveTheBytesOfTheFileForm) {
    const std::string reference = dir.File("reference.bmp");
    ASSERT_EQ(RunBmpfx({"apply", input, reference, "blur=3"}).exitCode, 0);
    const std::string piped = dir.File("piped.bmp");
    struct Case {
        std::string line;
        std::vector<std::string> fileForm;
    };
    // The cases cover different pipe setups. One reads by the name /dev/stdin and writes through
    // cat. Rescale is spelled with a lower-case w in the pipe and W in the file form. Paste takes
    // its second image from standard input.
    const Case cases[] = {
        {"\"$BMPFX\" apply - - blur=3 < " + input + " > " + piped,
         {"apply", input, reference, "blur=3"}},
        {"cat " + input + " | \"$BMPFX\" apply /dev/stdin - blur=3 | cat > " + piped,
         {"apply", input, reference, "blur=3"}},
        {"cat " + input + " | \"$BMPFX\" convert --depth 8 - - > " + piped,
         {"convert", "--depth", "8", input, reference}},
        {"cat " + input + " | \"$BMPFX\" rescale - - w 17 > " + piped,
         {"rescale", input, reference, "W", "17"}},
        {"cat " + input + " | \"$BMPFX\" paste " + input + " - - 3 -4 > " + piped,
         {"paste", input, input, reference, "3", "-4"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunBmpfx(c.fileForm).exitCode, 0) << c.line;
        const ProgramResult run = RunBmpfxShell(c.line);
        EXPECT_EQ(run.exitCode, 0) << c.line << "\n" << run.err;
        EXPECT_EQ(ReadFileBytes(piped), ReadFileBytes(reference)) << c.line;
    }
}

// A file given as standard input is read from where it stands, not from its
// start: here a large one, which is read in pieces.
TEST_F(StreamsTest, StandardInputFromAFileStartsWhereItStands) {
    // At 1600 x 1400 and 4 bytes per pixel, the pixels alone are 8960000 bytes.
    const std::string big = dir.File("big.bmp");
    ASSERT_TRUE(VariedCanvas(1600, 1400).SaveAtDepth(big.c_str(), 32));
    const std::string prefixed = dir.File("prefixed.bin");
    // 1000 filler bytes come before the image. The program sees the image only if it starts
    // reading where dd stopped, not at offset 0.
    Bytes bytes(1000, 'x');
    const Bytes image = ReadFileBytes(big);
    bytes.insert(bytes.end(), image.begin(), image.end());
    WriteFileBytes(prefixed, bytes);
    const std::string out = dir.File("out.bmp");
    // Both commands in the braces share one redirected descriptor. dd consumes exactly the 1000
    // filler bytes, leaving the offset at the BM signature for the program.
    const ProgramResult run =
        RunBmpfxShell("{ dd of=/dev/null bs=1000 count=1 status=none; \"$BMPFX\" " +
                      std::string("convert - ") + out + "; } < " + prefixed);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(out), image);
}

// The report must still give the header's size and depth when the only copy of the file is a pipe,
// whether it is named "-" or /dev/stdin.
TEST_F(StreamsTest, InfoReadsAPipeOnce) {
    for (const std::string name : {"-", "/dev/stdin"}) {
        const ProgramResult run = RunBmpfxShell("cat " + input + " | \"$BMPFX\" info " + name);
        EXPECT_EQ(run.exitCode, 0) << name << run.err;
        EXPECT_NE(run.out.find("readable: yes (40 x 30, 32 bits per pixel)"), std::string::npos)
            << run.out;
    }
    // An empty standard input holds no image and must fail with exit 1.
    const ProgramResult empty = RunBmpfxShell("\"$BMPFX\" info - < /dev/null");
    EXPECT_EQ(empty.exitCode, 1);
}

// The output is far more than head's 10 bytes, so later writes meet a closed pipe. The program
// must report this as exit 1 with the broken-pipe message.
TEST_F(StreamsTest, AReaderThatLeavesEarlyIsAWriteErrorNotACrash) {
    const std::string big = dir.File("big.bmp");
    ASSERT_TRUE(VariedCanvas(600, 400).Save(big.c_str()));
    const ProgramResult run =
        RunBmpfxShell("\"$BMPFX\" convert " + big + " - | head -c 10 > /dev/null");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write standard output: broken pipe"), std::string::npos)
        << run.err;
}

TEST_F(StreamsTest, AFailedRunWritesNothingToStandardOutput) {
    // The crop asks for 99 columns of a 40-column image, so the run fails. wc -c printing 0 shows
    // that no byte reached standard output first.
    const ProgramResult run =
        RunBmpfxShell("\"$BMPFX\" apply " + input + " - crop=0,0,99,1 | wc -c");
    EXPECT_EQ(run.out, "0\n");
}

TEST_F(StreamsTest, ATerminalIsNoPlaceForAnImage) {
    if (!FileExists("/usr/bin/script")) GTEST_SKIP() << "no script(1) to give a terminal";
    // script -q -e -c runs the command on a pseudo-terminal and returns its exit code, discarding
    // the typescript to /dev/null. What the terminal shows arrives in run.out, so both the refusal
    // and the absence of "BM" are checked there.
    const ProgramResult run =
        RunProgram({"/usr/bin/script", "-qec",
                    std::string(BMPFX_CLI_COMMAND) + " convert " + input + " -", "/dev/null"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("standard output is a terminal"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("BM"), std::string::npos) << "no image bytes on the terminal";
}

// Text is checked as it is written: a full disk is an error, and a reader that
// leaves early ends the program by SIGPIPE, silently, as it ends cat.
TEST_F(StreamsTest, TextOutputChecksEveryWrite) {
    // Every write to /dev/full fails as if the disk were full.
    if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Every command that prints text is included, help and version among them. Each must check its
    // writes and fail with the same single line.
    for (const std::string& command :
         {"info " + input, "info --json " + input, std::string("help"), std::string("--help"),
          std::string("--version"), std::string("help apply"), std::string("info --help")}) {
        const ProgramResult run = RunBmpfxShell("\"$BMPFX\" " + command + " > /dev/full");
        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_EQ(run.err, "bmpfx: cannot write standard output: no space left on device\n")
            << command;
    }
    // 3000 copies of the path make info print 3000 lines. head -1 leaves after the first, so a
    // later write meets the closed pipe.
    const ProgramResult run =
        RunBmpfxShell("\"$BMPFX\" info $(yes " + input + " | head -3000) | head -1");
    // 128 + SIGPIPE is how the shell reports a process killed by that signal. The empty err shows
    // that nothing was printed about it.
    EXPECT_EQ(run.exitCode, 128 + SIGPIPE);
    EXPECT_EQ(run.err, "");
    // rfind with position 0 matches only at the start, so out must begin with the first file's
    // line.
    EXPECT_EQ(run.out.rfind(input + ": 40 x 30", 0), 0u) << run.out;
}

}  // namespace
}  // namespace bmpfx::testing
