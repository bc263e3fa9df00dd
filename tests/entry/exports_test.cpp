// The shared library's two exports, called as a host calls them.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <sstream>
#include <string>

#include <bmpfx/bmpfx.h>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

struct Size {
    int width;
    int height;
};

// Uses EXPECT rather than ASSERT so a failed read still returns, and the caller's size checks then
// report as well; it also requires 24 bits per pixel.
Size FileSize(const std::string& path) {
    Bitmap b;
    EXPECT_TRUE(b.ReadFromFile(path.c_str())) << path;
    EXPECT_EQ(b.BitDepth(), 24);
    return {b.Width(), b.Height()};
}

// Every test gets its own TempDir with a 5 x 3 input saved in it, and both are removed when the
// test ends.
class ExportsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        input = dir.File("in.bmp");
        Canvas source = MakeCanvas(5, 3, [](int x, int y) {
            // 40 * x and 80 * y reach at most 160 for x < 5 and y < 3, so no channel wraps.
            return Rgba{static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(80 * y), 7, 0};
        });
        ASSERT_TRUE(source.Save(input.c_str()));
    }
    TempDir dir;
    std::string input;
};

// Reads each line of nm's output as address, kind and name, then sorts the names so nm's printing
// order does not matter.
TEST_F(ExportsTest, SymbolTableHoldsExactlyTheTwoExports) {
    const ProgramResult nm =
        RunProgram({BMPFX_NM, "-D", "--defined-only", BMPFX_SHARED_LIBRARY_PATH});
    ASSERT_EQ(nm.exitCode, 0) << nm.err;
    std::istringstream lines(nm.out);
    std::string address, kind, name;
    std::vector<std::string> names;
    while (lines >> address >> kind >> name)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BMPFun", "BMPNoise"}));
}

TEST_F(ExportsTest, FunModesGiveTheirSizes) {
    struct Case {
        int mode;
        Size size;
    };
    // Modes 0 and 2 keep the 5 x 3 size, while mode 1 gives 7 x 7.
    for (const Case& c : {Case{0, {5, 3}}, Case{1, {7, 7}}, Case{2, {5, 3}}}) {
        const std::string out = dir.File("fun" + std::to_string(c.mode) + ".bmp");
        EXPECT_EQ(BMPFun(Wide(input).c_str(), Wide(out).c_str(), c.mode), 999);
        const Size size = FileSize(out);
        EXPECT_EQ(size.width, c.size.width) << "mode " << c.mode;
        EXPECT_EQ(size.height, c.size.height) << "mode " << c.mode;
    }
}

// The export's mode 1 output must match Canvas::Distort(1) saved by Canvas::Save, byte for byte.
TEST_F(ExportsTest, FunMatchesTheToolkitByteForByte) {
    const std::string out = dir.File("fun1.bmp");
    const std::string expected = dir.File("expected.bmp");
    BMPFun(Wide(input).c_str(), Wide(out).c_str(), 1);
    const Canvas source = *Canvas::Load(input.c_str());
    CanvasResult result = source.Distort(1);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->Save(expected.c_str()));
    EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(expected));
}

// 3 and -1 both lie outside modes 0 to 2; the export still returns 999 and creates no file.
TEST_F(ExportsTest, UnknownModeWritesNothing) {
    const std::string out = dir.File("none.bmp");
    EXPECT_EQ(BMPFun(Wide(input).c_str(), Wide(out).c_str(), 3), 999);
    EXPECT_EQ(BMPFun(Wide(input).c_str(), Wide(out).c_str(), -1), 999);
    EXPECT_FALSE(FileExists(out));
}

TEST_F(ExportsTest, UnwritableOutputStillReturns999) {
    EXPECT_EQ(BMPFun(Wide(input).c_str(), nullptr, 0), 999);
    EXPECT_EQ(BMPNoise(Wide(input).c_str(), nullptr), 999);
    const std::string missingFolder = dir.File("no/such/folder.bmp");
    EXPECT_EQ(BMPNoise(Wide(input).c_str(), Wide(missingFolder).c_str()), 999);
    EXPECT_FALSE(FileExists(missingFolder));
}

// Two calls on the same input give different bytes, so the generator is not put back to the same
// state on each call.
TEST_F(ExportsTest, NoiseContinuesTheGeneratorWithinAProcess) {
    const std::string first = dir.File("first.bmp");
    const std::string second = dir.File("second.bmp");
    EXPECT_EQ(BMPNoise(Wide(input).c_str(), Wide(first).c_str()), 999);
    EXPECT_EQ(BMPNoise(Wide(input).c_str(), Wide(second).c_str()), 999);
    EXPECT_EQ(FileSize(first).width, 5);
    EXPECT_NE(ReadFileBytes(first), ReadFileBytes(second));
}

// The load failure ends the process; the message goes to standard output,
// which the child sends to a file for the parent to read.
void LoadAndCapture(const char16_t* input, const std::string& capture) {
    // Runs in EXPECT_EXIT's child; if stdout cannot be redirected, exit code 3 differs from the
    // expected 255, so the test fails instead of reading an empty capture.
    if (std::freopen(capture.c_str(), "w", stdout) == nullptr) std::_Exit(3);
    // The output name is never reached, because loading the missing or broken input ends the
    // process first.
    BMPNoise(input, u"unused.bmp");
}

TEST_F(ExportsTest, MissingInputPrintsAndEndsWith255) {
    const std::string capture = dir.File("stdout.txt");
    const std::string missing = dir.File("missing.bmp");
    // The empty pattern leaves stderr unchecked; the message is compared exactly afterwards, with
    // no trailing newline, from the capture file.
    EXPECT_EXIT(LoadAndCapture(Wide(missing).c_str(), capture), ::testing::ExitedWithCode(255), "");
    const Bytes printed = ReadFileBytes(capture);
    EXPECT_EQ(std::string(printed.begin(), printed.end()), "Error loading image: " + missing);
}

// A null input path is printed as "(null)".
TEST_F(ExportsTest, NullInputShowsNull) {
    const std::string capture = dir.File("stdout.txt");
    EXPECT_EXIT(LoadAndCapture(nullptr, capture), ::testing::ExitedWithCode(255), "");
    const Bytes printed = ReadFileBytes(capture);
    EXPECT_EQ(std::string(printed.begin(), printed.end()), "Error loading image: (null)");
}

TEST_F(ExportsTest, UnpairedSurrogateGivesTheEmptyPath) {
    const std::string capture = dir.File("stdout.txt");
    // 0xD800 is a high surrogate followed by 'b' instead of a low surrogate, so the conversion
    // fails and the printed path is empty.
    const char16_t broken[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EXIT(LoadAndCapture(broken, capture), ::testing::ExitedWithCode(255), "");
    const Bytes printed = ReadFileBytes(capture);
    EXPECT_EQ(std::string(printed.begin(), printed.end()), "Error loading image: ");
}

TEST_F(ExportsTest, PathsBeyondTwoBytesPerCharacterWork) {
    // Three- and four-byte UTF-8 characters, which a buffer of two bytes per
    // UTF-16 unit could not hold.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // Two CJK characters take three UTF-8 bytes each, é takes two and the emoji takes four, which
    // is a surrogate pair in UTF-16.
    const std::u16string name = u"\u4e2d\u6587\u00e9\U0001F600.bmp";
    const std::string utf8 = dir.File("\u4e2d\u6587\u00e9\U0001F600.bmp");
    // The name is built directly in UTF-16, because Wide would turn each of its UTF-8 bytes into a
    // separate unit.
    std::u16string wideOut = Wide(dir.path() + "/") + name;
    EXPECT_EQ(BMPNoise(Wide(input).c_str(), wideOut.c_str()), 999);
    EXPECT_TRUE(FileExists(utf8));
    std::u16string wideIn = wideOut;
    const std::string out2 = dir.File("back.bmp");
    // Reads the same non-ASCII file back through its UTF-16 path.
    EXPECT_EQ(BMPFun(wideIn.c_str(), Wide(out2).c_str(), 0), 999);
    EXPECT_TRUE(FileExists(out2));
    // Restores the C locale so later tests in the process do not run under C.UTF-8.
    std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace bmpfx::testing
