// Damaged inputs: a file that ends before its pixels do is refused by the
// commands that write images, unless --allow-truncated, and info says what
// each file is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <bmpfx/bitmap/rescale.h>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

// Each test gets a fresh fixture: a temporary folder holding cut.bmp, a 10 x 8 image cut off
// partway through its pixels, and a path out.bmp that nothing has created yet.
class DamagedInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string whole = dir.File("whole.bmp");
        // The whole image is saved first, so the cut copy keeps a complete header that the tools
        // can still parse.
        ASSERT_TRUE(VariedCanvas(10, 8).Save(whole.c_str()));
        Bytes bytes = ReadFileBytes(whole);
        // Headers, three rows of 32 bytes and a few bytes of the fourth.
        bytes.resize(54 + 3 * 32 + 5);
        // At 24 bits a 10-pixel row is 30 bytes, padded to 32, so 54 + 96 + 5 = 155 bytes keeps
        // exactly three whole rows; the five stray bytes do not count, hence "3 of 8 rows".
        WriteFileBytes(cut, bytes);
    }
    TempDir dir;
    // Members are initialised in declaration order, so dir must stay declared above cut and out
    // for dir.File to work in their initialisers.
    std::string cut = dir.File("cut.bmp");
    std::string out = dir.File("out.bmp");
};

TEST_F(DamagedInputTest, RefusedWithoutTheOptionAndReadAsBeforeWithIt) {
    // What the reader gave for such a file before: the missing rows white.
    Bitmap asBefore;
    // The library's own read accepts the cut file, and every reference is built from such a read,
    // so the CLI's allowed output must match it byte for byte.
    ASSERT_TRUE(asBefore.ReadFromFile(cut.c_str()));
    const std::string reference = dir.File("reference.bmp");
    // Pairs a command line with a function that writes to reference.bmp the bytes the command
    // should produce once allowed; each case overwrites the previous reference.
    struct Case {
        std::vector<std::string> args;
        std::function<bool()> writeReference;
    };
    const Case cases[] = {
        {{"convert", cut, out}, [&] { return asBefore.WriteToFile(reference.c_str()); }},
        {{"apply", cut, out, "edges"},
         [&] {
             Bitmap again;
             // A fresh read is needed because FromBitmap takes the bitmap by move, which keeps
             // asBefore intact for the other cases.
             again.ReadFromFile(cut.c_str());
             CanvasResult canvas = Canvas::FromBitmap(std::move(again));
             if (!canvas) return false;
             canvas->DetectEdges();
             return canvas->Save(reference.c_str());
         }},
        {{"rescale", cut, out, "P", "50"},
         [&] {
             Bitmap again;
             // The && chain stops at the first failing step and returns false, which makes the
             // assertion on writeReference fail.
             return again.ReadFromFile(cut.c_str()) && Rescale(again, 'P', 50) &&
                    again.WriteToFile(reference.c_str());
         }},
        {{"paste", cut, cut, out, "0", "0"},
         [&] { return asBefore.WriteToFile(reference.c_str()); }},
    };
    for (const Case& c : cases) {
        const ProgramResult refused = RunBmpfx(c.args);
        EXPECT_EQ(refused.exitCode, 1) << c.args[0];
        // Without the option every command must exit 1 and name the file together with the count
        // of rows that arrived.
        EXPECT_TRUE(Contains(refused.err, cut + ": file ends inside the pixel data (3 of 8 rows)"))
            << refused.err;
        // The refusal must come before any output is created; the unlink at the end of each pass
        // keeps this check meaningful for the next case.
        EXPECT_FALSE(FileExists(out)) << c.args[0];

        std::vector<std::string> allowed = c.args;
        // The option goes directly after the subcommand name, at index 1, ahead of that command's
        // own arguments.
        allowed.insert(allowed.begin() + 1, "--allow-truncated");
        const ProgramResult run = RunBmpfx(allowed);
        ASSERT_EQ(run.exitCode, 0) << c.args[0] << run.err;
        ASSERT_TRUE(c.writeReference());
        EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(reference)) << c.args[0];
        ::unlink(out.c_str());
    }
}

TEST_F(DamagedInputTest, BatchPassesTheOptionOn) {
    BMPFX_SKIP_WHERE_PROGRAMS_CANNOT_START_THEMSELVES();
    const std::string outDir = dir.File("out");
    // Only exit codes are checked: 1 without the option and 0 with it shows the option reaches the
    // work batch does for each file.
    EXPECT_EQ(RunBmpfx({"batch", "--quiet", "--out-dir", outDir, "edges", "--", cut}).exitCode, 1);
    EXPECT_EQ(
        RunBmpfx({"batch", "--allow-truncated", "--out-dir", outDir, "edges", "--", cut}).exitCode,
        0);
}

TEST_F(DamagedInputTest, InfoNamesTheVariantAndTheDamage) {
    const std::string corpus = SourcePath("tests/corpus/bmpsuite/");
    struct Case {
        std::string path;
        int exitCode;
        std::vector<std::string> lines;
    };
    // Each case lists substrings of standard output rather than the whole text, so other lines and
    // their order are left unchecked.
    const Case cases[] = {
        {corpus + "g/pal8rle.bmp",
         0,
         {"header: Windows (40 bytes)\n", "compression: RLE8\n", "top-down: no\n",
          "palette entries: 252\n", "fun and noise read it: no\n",
          "readable: yes (127 x 64, 8 bits"}},
        {corpus + "g/pal8topdown.bmp", 0, {"top-down: yes\n", "fun and noise read it: no\n"}},
        {corpus + "g/rgb32bf.bmp", 0, {"compression: bit fields\n", "masks: red 0x"}},
        {corpus + "g/rgb24.bmp",
         0,
         {"fun and noise read it: yes\n", "readable: yes (127 x 64, 24"}},
        {cut, 1, {"readable: no (file ends inside the pixel data (3 of 8 rows))\n"}},
    };
    for (const Case& c : cases) {
        const ProgramResult run = RunBmpfx({"info", c.path});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.path;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Contains(run.out, line)) << c.path << ": " << line << "\n" << run.out;
    }
    // Here the exit code is 1 because the cut file is unreadable, even though the first file reads
    // fine.
    const ProgramResult several = RunBmpfx({"info", corpus + "g/pal8rle.bmp", cut});
    EXPECT_EQ(several.exitCode, 1);
    EXPECT_TRUE(Contains(several.out,
                         "pal8rle.bmp: 127 x 64, 8-bit, Windows (40 bytes) header, "
                         "compression RLE8, readable\n"))
        << several.out;
    EXPECT_TRUE(Contains(several.out, cut + ": 10 x 8, 24-bit, Windows (40 bytes) header, "
                                            "compression none, file ends inside the pixel data "
                                            "(3 of 8 rows)\n"))
        << several.out;
    const ProgramResult json = RunBmpfx({"info", "--json", cut});
    // In JSON the damage appears as separate fields instead of a sentence.
    EXPECT_TRUE(Contains(json.out, "\"damaged\":true,\"rowsArrived\":3,\"readable\":false,"))
        << json.out;
}

// The fields come in the layout of the file's own header: the 16-bit sizes of
// an OS/2 core header and nothing past the end of a short OS/2 2.x header.
TEST_F(DamagedInputTest, InfoShowsTheFieldsOfTheFilesOwnHeader) {
    const std::string corpus = SourcePath("tests/corpus/bmpsuite/");
    const std::string fileHeader = "bfType: 19778\nbfSize: 8986\nbfReserved1: 0\nbfReserved2: 0\n";
    const ProgramResult core = RunBmpfx({"info", corpus + "g/pal8os2.bmp"});
    EXPECT_EQ(core.exitCode, 0);
    // Everything before the first "top-down" is compared exactly, which pins the field names,
    // their order and the absence of any other field; if "top-down" is missing, find gives npos
    // and the whole output is compared.
    EXPECT_EQ(core.out.substr(0, core.out.find("top-down")),
              fileHeader +
                  "bfOffBits: 794\nbcSize: 12\nbcWidth: 127\nbcHeight: 64\nbcPlanes: 1\n"
                  "bcBitCount: 8\nheader: OS/2 core (12 bytes)\ncompression: none\n");
    EXPECT_TRUE(Contains(core.out,
                         "palette entries: 256\nfun and noise read it: no\n"
                         "readable: yes (127 x 64, 8 bits per pixel)\n"))
        << core.out;
    const ProgramResult json = RunBmpfx({"info", "--json", corpus + "g/pal8os2.bmp"});
    // JSON keys use the same per-header field names as the text output.
    EXPECT_TRUE(Contains(json.out,
                         "\"bfOffBits\":794,\"bcSize\":12,\"bcWidth\":127,"
                         "\"bcHeight\":64,\"bcPlanes\":1,\"bcBitCount\":8,"
                         "\"header\":\"OS/2 core (12 bytes)\","))
        << json.out;

    const ProgramResult shortOs2 = RunBmpfx({"info", corpus + "q/pal8os2v2-16.bmp"});
    // A 16-byte OS/2 2.x header shows only the fields that fit in it, which end at biBitCount.
    EXPECT_TRUE(Contains(shortOs2.out,
                         "bfOffBits: 1054\nbiSize: 16\nbiWidth: 127\n"
                         "biHeight: 64\nbiPlanes: 1\nbiBitCount: 8\n"
                         "header: OS/2 2.x (16 bytes)\n"))
        << shortOs2.out;
}

}  // namespace
}  // namespace bmpfx::testing
