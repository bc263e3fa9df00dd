// What a few bytes can make the program do: a header that claims a huge
// image, a pixel limit the user sets, a stream that is not a BMP file and never
// ends, a file larger than the program holds in memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdint>
#include <string>
#include <vector>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

class LimitsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(VariedCanvas(4, 4).Save(small.c_str())); }
    TempDir dir;
    std::string small = dir.File("small.bmp");
    std::string out = dir.File("out.bmp");
};

// 54 bytes: the headers of a 16383 x 16383 24-bit image, and no pixel data.
// Refused from the file's size before a gigabyte of image is allocated, which
// the memory limit here would not allow.
TEST_F(LimitsTest, AHeaderAloneNeverCostsItsImage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    if (Emulator() == "qemu-arm")
        GTEST_SKIP() << "qemu-arm reserves 4 GiB of address space, more than the limit leaves";
    BmpFields fields;
    fields.biWidth = 16383;
    fields.biHeight = 16383;
    const std::string header = dir.File("header.bmp");
    WriteFileBytes(header, BuildBmp(fields));
    ASSERT_EQ(ReadFileBytes(header).size(), 54u);
    const std::string damage = "file ends inside the pixel data (0 of 16383 rows)";
    for (const std::string& command : {"info " + header, "convert " + header + " " + out,
                                       "apply " + header + " " + out + " negate",
                                       "convert - " + out + " < " + header, "info - < " + header}) {
        const ProgramResult run = RunBmpfxShell("ulimit -v 400000; \"$BMPFX\" " + command);
        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_TRUE(Contains(run.err, damage)) << command << ": " << run.err;
    }
    // Asked for, what arrived is read: nothing but the fill.
    const ProgramResult allowed =
        RunBmpfx({"convert", "--allow-truncated", "--max-pixels", "1000", header, out});
    EXPECT_EQ(allowed.exitCode, 1);
    EXPECT_TRUE(
        Contains(allowed.err, "16383 x 16383 is 268402689 pixels, more than the limit of 1000"))
        << allowed.err;
}

// --max-pixels and BMPFX_MAX_PIXELS: an image over the limit is refused with
// both numbers, as any unreadable input is; fun and noise as their exports
// refuse one. The option wins over the variable.
TEST_F(LimitsTest, ThePixelLimitIsTheUsersToSet) {
    const std::string reason = "4 x 4 is 16 pixels, more than the limit of 15";
    struct Case {
        std::string command;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases{
        {"convert IN " + out, 1, "cannot read " + small + ": " + reason},
        {"apply IN " + out + " negate", 1, "cannot read " + small + ": " + reason},
        {"rescale IN " + out + " P 50", 1, "cannot read " + small + ": " + reason},
        {"paste IN IN " + out + " 0 0", 1, "cannot read " + small + ": " + reason},
        {"apply " + small + " " + out + " paste=IN,0,0", 1, reason},
        {"info IN", 1, small + ": " + reason},
        {"fun IN " + out + " 0", 255, "Error loading image: " + small},
        {"noise IN " + out, 255, "Error loading image: " + small},
    };
    for (const Case& c : cases) {
        std::string line = c.command;
        for (std::size_t at; (at = line.find("IN")) != std::string::npos;)
            line.replace(at, 2, small);
        // The first word is the command; the option may come anywhere.
        const std::string option =
            line.substr(0, line.find(' ')) + " --max-pixels 15" + line.substr(line.find(' '));
        for (const std::string& run_line :
             {"\"$BMPFX\" " + option, "BMPFX_MAX_PIXELS=15 \"$BMPFX\" " + line,
              "BMPFX_MAX_PIXELS=16 \"$BMPFX\" " + option}) {
            const ProgramResult run = RunBmpfxShell(run_line);
            EXPECT_EQ(run.exitCode, c.exitCode) << run_line << ": " << run.err;
            EXPECT_TRUE(Contains(run.err, c.message)) << run_line << ": " << run.err;
        }
        const ProgramResult within = RunBmpfxShell("BMPFX_MAX_PIXELS=16 \"$BMPFX\" " + line);
        EXPECT_EQ(within.exitCode, 0) << line << ": " << within.err;
    }
    for (const std::string value : {"0", "268435457", "abc", "-5", "1e3"}) {
        const ProgramResult option = RunBmpfx({"convert", "--max-pixels", value, small, out});
        EXPECT_EQ(option.exitCode, 2) << value;
        EXPECT_TRUE(Contains(
            option.err, "--max-pixels " + value + " is not a whole number from 1 to 268435456"))
            << option.err;
        const ProgramResult variable =
            RunBmpfxShell("BMPFX_MAX_PIXELS=" + value + " \"$BMPFX\" info " + small);
        EXPECT_EQ(variable.exitCode, 2) << value;
        EXPECT_TRUE(Contains(variable.err, "BMPFX_MAX_PIXELS=" + value + " is not"))
            << variable.err;
    }
    // batch hands the limit on to the file it runs.
    if (WhyProgramsCannotStartThemselves().empty()) {
        const ProgramResult batch = RunBmpfx({"batch", "--quiet", "--max-pixels", "15", "--out-dir",
                                              dir.File("d"), "negate", "--", small});
        EXPECT_EQ(batch.exitCode, 1) << batch.err;
        EXPECT_TRUE(Contains(batch.err, reason)) << batch.err;
    }
    // Commands that read no image take no limit.
    EXPECT_EQ(RunBmpfx({"help", "--max-pixels", "5"}).exitCode, 2);
}

// A stream that never ends is refused at its first bytes, and other formats
// are still named.
TEST_F(LimitsTest, AStreamThatIsNoBmpFileIsRefusedAtOnce) {
    struct Case {
        std::string line;
        std::string message;
    };
    // yes and the devices would run until killed: the time limit only turns
    // a hang into a failure.
    const std::string bmpfx = "timeout 60 \"$BMPFX\"";
    const std::string png = "{ printf '\\211PNG\\r\\n\\032\\n'; yes; } | ";
    const Case cases[] = {
        {"yes | " + bmpfx + " convert - " + out, "cannot read standard input: not a BMP file"},
        {bmpfx + " apply /dev/zero " + out + " negate", "cannot read /dev/zero: not a BMP file"},
        {bmpfx + " info /dev/zero", "/dev/zero: not a BMP file"},
        {"yes | " + bmpfx + " info -", "standard input: not a BMP file"},
        {png + bmpfx + " convert - " + out, "standard input is a PNG file, not a BMP"},
        {png + bmpfx + " info -", "standard input: is a PNG file, not a BMP"},
    };
    for (const Case& c : cases) {
        const ProgramResult run = RunBmpfxShell(c.line + " > /dev/null");
        EXPECT_EQ(run.exitCode, 1) << c.line << ": " << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << c.line << ": " << run.err;
    }
}

// A file over 4 GiB (here a small image with zeros after it, held sparse)
// is inspected as the other commands read it: by its headers and its size.
TEST_F(LimitsTest, InfoReadsAFileOfAnySize) {
    const std::string large = dir.File("large.bmp");
    WriteFileBytes(large, ReadFileBytes(small));
    const int fd = ::open(large.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const bool grown = ::ftruncate(fd, (std::int64_t{4} << 30) + 4096) == 0;
    ::close(fd);
    if (!grown) GTEST_SKIP() << "the temporary folder cannot hold a sparse 4 GiB file";
    const ProgramResult json = RunBmpfx({"info", "--json", large});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_TRUE(Contains(json.out, "\"damaged\":false,\"rowsArrived\":4,\"readable\":true"))
        << json.out;
}

TEST_F(LimitsTest, InfoShowsEveryKeyAndEveryName) {
    // "masks" is in every object, null without bit fields.
    const ProgramResult json = RunBmpfx({"info", "--json", small});
    EXPECT_TRUE(Contains(json.out, "\"topDown\":false,\"masks\":null,\"paletteEntries\":0"))
        << json.out;
    // A name with a line break stays on its line, quoted as a shell reads it.
    const std::string odd = dir.File("a\nb's.bmp");
    WriteFileBytes(odd, ReadFileBytes(small));
    const ProgramResult lines = RunBmpfx({"info", small, odd});
    EXPECT_EQ(lines.exitCode, 0) << lines.err;
    EXPECT_TRUE(Contains(lines.out, "\n'" + dir.path() + "/a'$'\\n''b'\\''s.bmp': 4 x 4, 24-bit"))
        << lines.out;
}

// Standard input read twice is a usage error, as paste - - is.
TEST_F(LimitsTest, StandardInputIsReadOnce) {
    for (const std::string& line : {"\"$BMPFX\" info - - < " + small,
                                    "\"$BMPFX\" apply - " + out + " paste=-,0,0 < " + small}) {
        const ProgramResult run = RunBmpfxShell(line);
        EXPECT_EQ(run.exitCode, 2) << line << ": " << run.err;
        EXPECT_TRUE(Contains(run.err, "standard input")) << line << ": " << run.err;
    }
}

TEST_F(LimitsTest, ARescaleTooLargeGivesTheSize) {
    const ProgramResult run = RunBmpfx({"rescale", small, out, "P", "2000000000"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(run.err,
                         "a 4 x 4 image would become 80000000 x 80000000 pixels, more than the "
                         "limit of 268435456"))
        << run.err;
}

}  // namespace
}  // namespace bmpfx::testing
