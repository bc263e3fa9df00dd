// bmpfx.exe on Windows: OUT replaced in one step;
// Ctrl-C leaving no temporary file and ending with STATUS_CONTROL_C_EXIT;
// batch giving the bytes apply gives; UTF-16 names; "-" in binary mode.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "helpers/test_support.h"
#include "support/termination_signals.h"
#include "support/windows/console_events.h"
#include "support/windows/error_text.h"
#include "support/windows/wide_text.h"

namespace bmpfx::testing {
namespace {

// Outside the ANSI code page, as in the DLL's host test.
constexpr char kName[] = "caf\u00e9-\u4e2d\u6587-\U0001F600";

std::wstring Wide(const std::string& utf8) {
    return WideFromUtf8(utf8.c_str()).value_or(std::wstring());
}

// The names in a folder, the temporary files of a run included.
std::size_t EntriesIn(const std::string& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Wide(folder)))
        ++count;
    return count;
}

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        input = dir.File(std::string(kName) + ".bmp");
        ASSERT_TRUE(VariedCanvas(9, 6).Save(input.c_str()));
    }
    TempDir dir;
    std::string input;
};

// (Wine's ReplaceFileW does not carry the attributes over, so that part of
// the replacement is not checked here.)
TEST_F(Program, ReplacesOutAndLeavesNothingElse) {
    const std::string out = dir.File(std::string(kName) + "-out.bmp");
    WriteFileBytes(out, Bytes{'o', 'l', 'd'});
    const ProgramResult run = RunBmpfx({"apply", "--sync", input, out, "flip"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(out).size(), 54u + 6 * 28);
    EXPECT_EQ(EntriesIn(dir.path()), 2u);

    const ProgramResult failed = RunBmpfx({"apply", dir.File("missing.bmp"), out, "flip"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("missing.bmp"), std::string::npos) << failed.err;
    EXPECT_EQ(ReadFileBytes(out).size(), 54u + 6 * 28);
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

TEST_F(Program, StandardStreamsCarryEveryByte) {
    const std::string out = dir.File("out.bmp");
    ASSERT_EQ(RunBmpfx({"apply", input, out, "flop"}).exitCode, 0);
    const ProgramResult piped = RunBmpfx({"apply", input, "-", "flop"});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    const Bytes written = ReadFileBytes(out);
    EXPECT_EQ(Bytes(piped.out.begin(), piped.out.end()), written);
}

TEST_F(Program, BatchGivesTheBytesApplyGives) {
    const std::string second = dir.File("second.bmp");
    ASSERT_TRUE(VariedCanvas(5, 4, 7).Save(second.c_str()));
    const std::string outDir = dir.File("out");
    const ProgramResult batch = RunBmpfx(
        {"batch", "-j", "2", "--quiet", "--out-dir", outDir, "noise=0.5", "--", input, second});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    for (const std::string& in : {input, second}) {
        const std::string name = in.substr(in.find_last_of('/') + 1);
        const std::string alone = dir.File("alone-" + name);
        ASSERT_EQ(RunBmpfx({"apply", in, alone, "noise=0.5"}).exitCode, 0);
        EXPECT_EQ(ReadFileBytes(outDir + "/" + name), ReadFileBytes(alone)) << name;
    }
}

// An output in DIR that is an input under another name (a hard link) would
// overwrite it: the files' IDs show it, a usage error before any work.
TEST_F(Program, BatchRefusesAnOutputThatIsAnInputByHardLink) {
    const std::string outDir = dir.File("out");
    ASSERT_TRUE(CreateDirectoryW(Wide(outDir).c_str(), nullptr));
    const std::string name = input.substr(input.find_last_of('/') + 1);
    const std::string linked = outDir + "/" + name;
    ASSERT_TRUE(CreateHardLinkW(Wide(linked).c_str(), Wide(input).c_str(), nullptr));
    const Bytes old = ReadFileBytes(input);
    const ProgramResult batch = RunBmpfx({"batch", "--out-dir", outDir, "flip", "--", input});
    EXPECT_EQ(batch.exitCode, 2) << batch.err;
    EXPECT_NE(batch.err.find("is the same file as"), std::string::npos) << batch.err;
    EXPECT_EQ(ReadFileBytes(input), old);
}

// A name of 255 characters, the most a folder takes, can be an OUT: the
// temporary file beside it takes only the start of the name.
TEST_F(Program, TheLongestNameCanBeAnOut) {
    const std::string out = dir.File(std::string(251, 'n') + ".bmp");
    const ProgramResult run = RunBmpfx({"apply", input, out, "flip"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(out).size(), 54u + 6 * 28);
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

// A program that cannot be started gives the system's reason, with its code,
// rather than a bare failure: the tests' runs as batch's messages.
TEST(ProgramStart, AMissingProgramGivesTheSystemsReason) {
    const TempDir dir;
    const ProgramResult run = RunProgram({dir.File("missing.exe")});
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_TRUE(run.err.starts_with("cannot start " + dir.File("missing.exe") + ": ")) << run.err;
    EXPECT_TRUE(run.err.ends_with(" (error 2)")) << run.err;
    EXPECT_EQ(run.err.find(". (error"), std::string::npos) << run.err;
    // A code the system has no text for.
    EXPECT_EQ(WindowsErrorText(0x2000FFFFu), "error 536936447");
}

// The handler is called as the system calls it on Ctrl-C: the temporary file
// goes, and the process ends as a Ctrl-C ends it. The death test's child runs
// the test again, and finds the file's name in its inherited environment.
TEST(ConsoleEvents, CtrlCRemovesTemporaryFilesAndEndsWithTheControlCStatus) {
    constexpr char kVariable[] = "BMPFX_TEST_CTRL_C_FILE";
    std::optional<TempDir> dir;
    std::string temporary;
    if (const char* inherited = std::getenv(kVariable)) {
        temporary = inherited;
    } else {
        dir.emplace();
        temporary = dir->File(".out.bmp.tmp");
        _putenv_s(kVariable, temporary.c_str());
    }
    EXPECT_EXIT(
        {
            WriteFileBytes(temporary, Bytes{1, 2, 3});
            RegisterTemporaryFile(temporary.c_str());
            OnConsoleEvent(CTRL_C_EVENT);
        },
        ::testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT)), "");
    _putenv_s(kVariable, "");
    EXPECT_FALSE(FileExists(temporary));
    // Events other than a stop are left to the next handler.
    EXPECT_FALSE(OnConsoleEvent(CTRL_LOGOFF_EVENT));
}

}  // namespace
}  // namespace bmpfx::testing
