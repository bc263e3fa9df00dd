// Every file of the BMP Suite corpus goes through the program: each is either
// read or refused cleanly, as the table says, and a refusal leaves no output.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

struct CorpusFile {
    const char* path;  // under tests/corpus/bmpsuite
    bool read;         // by the exports' reader
    // Test names show the case's name, not the record's bytes.
    friend void PrintTo(const CorpusFile& c, std::ostream* os) { *os << c.path; }
};

// Refused: run-length and other compressions, bit fields other than at 16
// bits, depths outside 1, 4, 8, 16, 24, 32, top-down or negative sizes, the
// 12-byte headers of the oldest format (read as a 40-byte header they give a
// nonsense compression), and a size beyond the reader's limits.
constexpr CorpusFile kCorpus[] = {
    {"b/badbitcount.bmp", false},   {"b/badbitssize.bmp", true},
    {"b/baddens1.bmp", true},       {"b/baddens2.bmp", true},
    {"b/badfilesize.bmp", true},    {"b/badheadersize.bmp", true},
    {"b/badpalettesize.bmp", true}, {"b/badplanes.bmp", true},
    {"b/badrle.bmp", false},        {"b/badrle4.bmp", false},
    {"b/badrle4bis.bmp", false},    {"b/badrle4ter.bmp", false},
    {"b/badrlebis.bmp", false},     {"b/badrleter.bmp", false},
    {"b/badwidth.bmp", false},      {"b/pal8badindex.bmp", true},
    {"b/reallybig.bmp", false},     {"b/rgb16-880.bmp", true},
    {"b/rletopdown.bmp", false},    {"b/shortfile.bmp", true},
    {"g/pal1.bmp", true},           {"g/pal1bg.bmp", true},
    {"g/pal1wb.bmp", true},         {"g/pal4.bmp", true},
    {"g/pal4gs.bmp", true},         {"g/pal4rle.bmp", false},
    {"g/pal8-0.bmp", true},         {"g/pal8.bmp", true},
    {"g/pal8gs.bmp", true},         {"g/pal8nonsquare.bmp", true},
    {"g/pal8os2.bmp", false},       {"g/pal8rle.bmp", false},
    {"g/pal8topdown.bmp", false},   {"g/pal8v4.bmp", true},
    {"g/pal8v5.bmp", true},         {"g/pal8w124.bmp", true},
    {"g/pal8w125.bmp", true},       {"g/pal8w126.bmp", true},
    {"g/rgb16-565.bmp", true},      {"g/rgb16-565pal.bmp", true},
    {"g/rgb16.bmp", true},          {"g/rgb16bfdef.bmp", true},
    {"g/rgb24.bmp", true},          {"g/rgb24pal.bmp", true},
    {"g/rgb32.bmp", true},          {"g/rgb32bf.bmp", false},
    {"g/rgb32bfdef.bmp", false},    {"q/pal1huffmsb.bmp", false},
    {"q/pal1p1.bmp", true},         {"q/pal2.bmp", false},
    {"q/pal2color.bmp", false},     {"q/pal4rlecut.bmp", false},
    {"q/pal4rletrns.bmp", false},   {"q/pal8offs.bmp", true},
    {"q/pal8os2-hs.bmp", false},    {"q/pal8os2-sz.bmp", false},
    {"q/pal8os2sp.bmp", false},     {"q/pal8os2v2-16.bmp", true},
    {"q/pal8os2v2-40sz.bmp", true}, {"q/pal8os2v2-sz.bmp", true},
    {"q/pal8os2v2.bmp", true},      {"q/pal8oversizepal.bmp", true},
    {"q/pal8rlecut.bmp", false},    {"q/pal8rletrns.bmp", false},
    {"q/rgb16-231.bmp", true},      {"q/rgb16-3103.bmp", true},
    {"q/rgb16faketrns.bmp", true},  {"q/rgb24jpeg.bmp", false},
    {"q/rgb24largepal.bmp", true},  {"q/rgb24lprof.bmp", true},
    {"q/rgb24png.bmp", false},      {"q/rgb24prof.bmp", true},
    {"q/rgb24prof2.bmp", true},     {"q/rgb24rle24.bmp", false},
    {"q/rgb32-111110.bmp", false},  {"q/rgb32-7187.bmp", false},
    {"q/rgb32-xbgr.bmp", false},    {"q/rgb32fakealpha.bmp", true},
    {"q/rgb32h52.bmp", false},      {"q/rgba16-1924.bmp", true},
    {"q/rgba16-4444.bmp", true},    {"q/rgba16-5551.bmp", true},
    {"q/rgba32-1.bmp", false},      {"q/rgba32-1010102.bmp", false},
    {"q/rgba32-2.bmp", false},      {"q/rgba32-61754.bmp", false},
    {"q/rgba32-81284.bmp", false},  {"q/rgba32abf.bmp", false},
    {"q/rgba32h56.bmp", false},     {"q/rgba64.bmp", false},
    {"x/ba-bm.bmp", false},
};

// The program's commands read with the wide reader; these are the files they
// refuse, with the reason they give. They read every other file, the damaged
// one with --allow-truncated.
const std::map<std::string, std::string> kProgramRefusals = {
    {"b/badbitcount.bmp", "unsupported bit depth (30000 bits per pixel)"},
    {"b/badwidth.bmp", "width or height below 1"},
    {"b/reallybig.bmp", "image too large"},
    {"b/rletopdown.bmp", "run-length data in a top-down file"},
    {"b/shortfile.bmp", "file ends inside the pixel data (13 of 64 rows)"},
    {"q/pal1huffmsb.bmp", "OS/2 Huffman compression is not supported"},
    {"q/rgb24jpeg.bmp", "embedded JPEG image is not supported"},
    {"q/rgb24png.bmp", "embedded PNG image is not supported"},
    {"q/rgba64.bmp", "unsupported bit depth (64 bits per pixel)"},
    {"x/ba-bm.bmp", "not a BMP file"},
};
constexpr const char* kDamaged = "b/shortfile.bmp";

std::string CorpusPath(const char* relative) {
    return SourcePath(std::string("tests/corpus/bmpsuite/") + relative);
}

TEST(Corpus, TableListsEveryFile) {
    std::set<std::string> listed;
    for (const CorpusFile& file : kCorpus)
        listed.insert(file.path);
    std::set<std::string> present;
    const std::filesystem::path root = CorpusPath("");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".bmp") {
            present.insert(std::filesystem::relative(entry.path(), root).string());
        }
    }
    EXPECT_EQ(listed, present);
}

class CorpusFileTest : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(CorpusFileTest, ConvertReadsOrRefuses) {
    const CorpusFile& file = GetParam();
    TempDir dir;
    const std::string out = dir.File("out.bmp");
    const ProgramResult run = RunBmpfx({"convert", CorpusPath(file.path), out});
    const auto refusal = kProgramRefusals.find(file.path);
    if (refusal == kProgramRefusals.end()) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(FileExists(out));
    } else {
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(std::string(file.path) + ": " + refusal->second), std::string::npos)
            << run.err;
        EXPECT_FALSE(FileExists(out));
    }
    if (file.path == std::string(kDamaged)) {
        const ProgramResult allowed =
            RunBmpfx({"convert", "--allow-truncated", CorpusPath(file.path), out});
        EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
        EXPECT_TRUE(FileExists(out));
    }
}

TEST_P(CorpusFileTest, FunReadsOrEndsWithTheLoadMessage) {
    const CorpusFile& file = GetParam();
    TempDir dir;
    const std::string out = dir.File("out.bmp");
    const std::string in = CorpusPath(file.path);
    const ProgramResult run = RunBmpfx({"fun", in, out, "1"});
    if (file.read) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(FileExists(out));
    } else {
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_EQ(run.err, "Error loading image: " + in + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(FileExists(out));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              file.read ? 1 : 0)
        << "a temporary file was left behind";
}

std::string Name(const ::testing::TestParamInfo<CorpusFile>& info) {
    std::string name = info.param.path;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, CorpusFileTest, ::testing::ValuesIn(kCorpus), Name);

}  // namespace
}  // namespace bmpfx::testing
