// An output that is a symbolic link is written through to its target; the
// link stays a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

// lstat examines the path itself rather than what it points to. The result is true only when the
// path exists and is a symbolic link, so a link replaced by a plain file reads as false.
bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(Links, OutputLinksAreWrittenThrough) {
    TempDir dir;
    const std::string input = dir.File("in.bmp");
    ASSERT_TRUE(VariedCanvas(5, 3).Save(input.c_str()));
    const std::string expected = dir.File("expected.bmp");
    // The reference bytes come from the same conversion written to a plain file. Each case's
    // target must end up holding exactly these bytes.
    ASSERT_EQ(RunBmpfx({"convert", "--depth", "8", input, expected}).exitCode, 0);
    // Every target lives in sub, and the chain case's second hop passes through it as well.
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link -> target as written
        std::string target;                                      // the file that gets written
    };
    const Case cases[] = {
        {"absolute", {{"out.bmp", dir.File("sub/t1.bmp")}}, dir.File("sub/t1.bmp")},
        // A relative target is taken from the link's folder, not the working one.
        {"relative in another folder", {{"sub/out2.bmp", "t2.bmp"}}, dir.File("sub/t2.bmp")},
        {"chain",
         {{"out3.bmp", "sub/hop.bmp"}, {"sub/hop.bmp", "../sub/t3.bmp"}},
         dir.File("sub/t3.bmp")},
    };
    // The cases run in turn in one folder. By the end, sub holds t1.bmp, out2.bmp, t2.bmp, hop.bmp
    // and t3.bmp: the five entries counted after the loop.
    for (const Case& c : cases) {
        // Each link is made with its target string exactly as written, so a relative target
        // resolves against the link's own folder.
        for (const auto& [link, target] : c.links)
            ASSERT_EQ(::symlink(target.c_str(), dir.File(link).c_str()), 0) << c.name;
        // Only the absolute case starts with an existing target. It is filled with three stray
        // bytes and given mode 0604, so the run must replace the contents but keep the mode. The
        // other cases' final targets do not exist until the program writes them.
        const bool dangling = c.name != std::string("absolute");
        if (!dangling) {
            WriteFileBytes(c.target, {'o', 'l', 'd'});
            ::chmod(c.target.c_str(), 0604);
        }
        // The program is always handed the first link of the case, never the target.
        const std::string out = dir.File(c.links.front().first);
        const ProgramResult run = RunBmpfx({"convert", "--depth", "8", input, out});
        ASSERT_EQ(run.exitCode, 0) << c.name << run.err;
        EXPECT_TRUE(IsLink(out)) << c.name;
        EXPECT_EQ(ReadFileBytes(c.target), ReadFileBytes(expected)) << c.name;
        if (!dangling) {
            struct stat st {};
            ASSERT_EQ(::stat(c.target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0604u) << "the target keeps its permissions";
        }
    }
    // Nothing but the files above: no temporary file beside a target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("sub")),
                            std::filesystem::directory_iterator()),
              5);
}

// a and b point at each other, so resolving a never ends. The write must fail with exit 1 and the
// system's own message for a loop of links.
TEST(Links, ALoopIsAWriteError) {
    TempDir dir;
    const std::string input = dir.File("in.bmp");
    ASSERT_TRUE(VariedCanvas(2, 2).Save(input.c_str()));
    ASSERT_EQ(::symlink("b", dir.File("a").c_str()), 0);
    ASSERT_EQ(::symlink("a", dir.File("b").c_str()), 0);
    const ProgramResult run = RunBmpfx({"convert", input, dir.File("a")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("too many levels of symbolic links"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace bmpfx::testing
