// The shared library's worker threads end before the library is unloaded: a
// thread left running would execute code that is no longer mapped.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

using FunFunction = int (*)(const char16_t*, const char16_t*, int);

TEST(Unload, LoadUseUnloadRepeatedly) {
    TempDir dir;
    const std::string input = dir.File("in.bmp");
    // Large enough that the distortions split their rows over the threads.
    ASSERT_TRUE(VariedCanvas(300, 200).Save(input.c_str()));
    const std::u16string in(input.begin(), input.end());
    const std::string output = dir.File("out.bmp");
    const std::u16string out(output.begin(), output.end());

    for (int round = 0; round < 5; ++round) {
        void* library = dlopen(BMPFX_SHARED_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto fun = reinterpret_cast<FunFunction>(dlsym(library, "BMPFun"));
        ASSERT_NE(fun, nullptr);
        EXPECT_EQ(fun(in.c_str(), out.c_str(), round % 3), 999);
        EXPECT_EQ(dlclose(library), 0);
    }
    EXPECT_TRUE(FileExists(output));
}

}  // namespace
}  // namespace bmpfx::testing
