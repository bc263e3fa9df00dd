// A host of bmpfx.dll: loads it with LoadLibraryW, finds both exports by
// ordinal and by name, and runs them on files whose names lie outside the
// ANSI code page.
#include <gtest/gtest.h>

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "helpers/test_support.h"
#include "support/windows/wide_text.h"

namespace bmpfx::testing {
namespace {

using FunFunction = int (*)(const wchar_t*, const wchar_t*, int);
using NoiseFunction = int (*)(const wchar_t*, const wchar_t*);

// GetProcAddress gives every export one type; void (*)() converts to any.
template <typename Function>
Function Find(HMODULE library, const char* nameOrOrdinal) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, nameOrOrdinal)));
}

// "café-中文-😀": é is in the western code page, the rest in none that holds é.
constexpr char kName[] = "caf\u00e9-\u4e2d\u6587-\U0001F600";

std::wstring Wide(const std::string& utf8) {
    return WideFromUtf8(utf8.c_str()).value_or(std::wstring());
}

class Host : public ::testing::Test {
  protected:
    void SetUp() override {
        library = LoadLibraryW(Wide(BMPFX_SHARED_LIBRARY_PATH).c_str());
        ASSERT_NE(library, nullptr) << BMPFX_SHARED_LIBRARY_PATH;
        noise = Find<NoiseFunction>(library, MAKEINTRESOURCEA(1));
        fun = Find<FunFunction>(library, MAKEINTRESOURCEA(2));
        input = dir.File(std::string(kName) + ".bmp");
        Canvas source = VariedCanvas(7, 5);
        ASSERT_TRUE(source.Save(input.c_str()));
    }
    void TearDown() override {
        if (library != nullptr) FreeLibrary(library);
    }

    TempDir dir;
    HMODULE library = nullptr;
    NoiseFunction noise = nullptr;
    FunFunction fun = nullptr;
    std::string input;
};

TEST_F(Host, FindsBothExportsByOrdinalAndByName) {
    ASSERT_NE(noise, nullptr);
    ASSERT_NE(fun, nullptr);
    EXPECT_EQ(noise, Find<NoiseFunction>(library, "BMPNoise"));
    EXPECT_EQ(fun, Find<FunFunction>(library, "BMPFun"));
    EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCEA(3)), nullptr);
}

TEST_F(Host, RunsBothOnUnicodeNames) {
    ASSERT_NE(fun, nullptr);
    ASSERT_NE(noise, nullptr);
    const std::string funOut = dir.File(std::string(kName) + "-fun.bmp");
    const std::string noiseOut = dir.File(std::string(kName) + "-noise.bmp");
    EXPECT_EQ(fun(Wide(input).c_str(), Wide(funOut).c_str(), 1), 999);
    EXPECT_EQ(noise(Wide(input).c_str(), Wide(noiseOut).c_str()), 999);

    const std::string expected = dir.File("expected.bmp");
    CanvasResult distorted = Canvas::Load(input.c_str())->Distort(1);
    ASSERT_TRUE(distorted);
    ASSERT_TRUE(distorted->Save(expected.c_str()));
    EXPECT_EQ(ReadFileBytes(funOut), ReadFileBytes(expected));

    Bitmap noisy;
    ASSERT_TRUE(noisy.ReadFromFile(noiseOut.c_str()));
    EXPECT_EQ(noisy.Width(), 7);
    EXPECT_EQ(noisy.Height(), 5);
    EXPECT_EQ(noisy.BitDepth(), 24);
}

// The load failure ends the process. A death test's child is a fresh run of
// this program, so its standard output goes to its standard error, which the
// parent matches.
void LoadWithOutputOnStandardError(NoiseFunction noise, const std::wstring& input) {
    if (_dup2(_fileno(stderr), _fileno(stdout)) != 0) std::_Exit(3);
    noise(input.c_str(), L"unused.bmp");
}

TEST_F(Host, UnreadableInputIsShownInTheAnsiCodePageAndEndsTheProcess) {
    ASSERT_NE(noise, nullptr);
    // Western code page: é is one byte, the others are the stand-in.
    if (GetACP() != 1252) GTEST_SKIP() << "the expected text is for code page 1252";
    const std::string missing = dir.File(std::string(kName) + "-missing.bmp");
    EXPECT_EXIT(LoadWithOutputOnStandardError(noise, Wide(missing)), ::testing::ExitedWithCode(-1),
                "^Error loading image: .*/caf\xe9-\\?\\?-\\?\\?-missing\\.bmp$");
}

}  // namespace
}  // namespace bmpfx::testing
