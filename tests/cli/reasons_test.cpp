// Failures that the system causes, reported with their real reason: a full
// disk, memory that runs out, a bad thread setting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

class ReasonsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(VariedCanvas(200, 100).Save(input.c_str())); }
    TempDir dir;
    std::string input = dir.File("in.bmp");
};

// A file system that is full, as a small tmpfs in a mount namespace of the
// test's own: the exports ignore a failed save, so for fun and noise the
// program finds the cause itself.
TEST_F(ReasonsTest, AFullDiskIsNamedByEveryWritingCommand) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    if (RunProgram({"/usr/bin/unshare", "-m", "true"}).exitCode != 0) {
        GTEST_SKIP() << "no mount namespace here";
    }
    const std::string full = dir.File("full");
    for (const std::string command :
         {"noise IN OUT", "fun IN OUT 1", "apply IN OUT edges", "convert IN OUT"}) {
        std::string line = command;
        line.replace(line.find("IN"), 2, input);
        line.replace(line.find("OUT"), 3, full + "/out.bmp");
        const ProgramResult run = RunBmpfxShell(
            "mkdir -p " + full + " && exec unshare -m sh -c 'mount -t tmpfs -o size=16k tmpfs " +
            full + " && \"$0\" " + line + "' \"$BMPFX\"");
        EXPECT_EQ(run.exitCode, 1) << command << run.err;
        EXPECT_TRUE(Contains(run.err, "cannot write " + full + "/out.bmp: no space left on device"))
            << command << ": " << run.err;
    }
}

TEST_F(ReasonsTest, MemoryThatRunsOutIsNotATooLargeImage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    // qemu-arm reserves the 32-bit guest's whole 4 GiB address space when it
    // starts, so under the limit it cannot start at all.
    if (Emulator() == "qemu-arm")
        GTEST_SKIP() << "qemu-arm reserves 4 GiB of address space, more than the limit leaves";
    // 1 KiB of run-length data that claims 16384 x 16384 pixels: within the
    // reader's limits, beyond the memory the limit leaves. info never holds
    // the image, so it reads the file all the same.
    BmpFields fields;
    fields.biWidth = 16384;
    fields.biHeight = 16384;
    fields.biBitCount = 8;
    fields.biCompression = 1;
    fields.afterHeaders = Bytes(1024, 0);
    fields.pixelData = {0, 1};
    const std::string big = dir.File("big.bmp");
    WriteFileBytes(big, BuildBmp(fields));
    const ProgramResult convert =
        RunBmpfxShell("ulimit -v 400000; \"$BMPFX\" convert " + big + " " + dir.File("out.bmp"));
    EXPECT_EQ(convert.exitCode, 1);
    EXPECT_TRUE(Contains(convert.err, "not enough memory for a 16384 x 16384 image (1024 MiB)"))
        << convert.err;
    const ProgramResult info = RunBmpfxShell("ulimit -v 400000; \"$BMPFX\" info " + big);
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(Contains(info.out, "readable: yes (16384 x 16384, 8 bits per pixel)")) << info.out;
}

TEST_F(ReasonsTest, ABadThreadSettingIsWarnedAboutOnce) {
    const std::string out = dir.File("out.bmp");
    for (const std::string value : {"abc", "0", "999", "-3", "2x"}) {
        const ProgramResult run = RunProgram({"/usr/bin/env", "BMPFX_THREADS=" + value,
                                              BMPFX_CLI_COMMAND, "apply", input, out, "blur=2"});
        EXPECT_EQ(run.exitCode, 0) << value;
        EXPECT_EQ(run.err, "bmpfx: warning: BMPFX_THREADS=" + value +
                               " is not a whole number from 1 to 256; using " +
                               std::to_string(std::max(
                                   1u, std::min(256u, std::thread::hardware_concurrency()))) +
                               " (one per processor)\n")
            << value;
    }
    for (const std::string value : {"1", "256", ""}) {
        const ProgramResult run = RunProgram({"/usr/bin/env", "BMPFX_THREADS=" + value,
                                              BMPFX_CLI_COMMAND, "apply", input, out, "blur=2"});
        EXPECT_EQ(run.exitCode, 0) << value;
        EXPECT_EQ(run.err, "") << value;
    }
}

}  // namespace
}  // namespace bmpfx::testing
