// Every file of the BMP Suite corpus, through both readers and the program.
// One row per file, with a column per reader: whether it reads the file,
// why not (or, for the wide reader, what is missing), and a hash of the
// pixels it decodes, so that a wrong decode cannot pass as a read. The
// program's commands read with the wide reader and say its reason; fun and
// noise read with the strict one. Variants of a plain file decode to exactly
// its pixels.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/read_result.h>
#include <bmpfx/bmp/wide_reader.h>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

// kDamaged means the file was read but something in it was missing. Only the wide reader can give
// it, since the strict reader's result is either kOk or a refusal.
enum Outcome { kRead, kDamaged, kRefused };

// One reader's expected handling of one file: how it ended, what it said, and what it decoded.
struct Reading {
    Outcome outcome;
    // Why the reader refuses the file: Describe's phrase for the strict
    // reader, the program's message for the wide one; for a damaged file,
    // what is missing. Empty for a whole file that is read.
    const char* reason;
    std::uint64_t hash;  // of the decoded size, depth and pixels; 0 when refused
};

// A row of the table. TableListsEveryFile ties the rows to the files on disk, and each row also
// becomes one instance of the parameterised tests.
struct CorpusFile {
    const char* path;  // under tests/corpus/bmpsuite
    Reading strict;    // Bitmap::ReadFromFile, the exports' reader
    Reading wide;      // ReadBmpFile, the program's reader
    // Test names show the case's name, not the record's bytes.
    friend void PrintTo(const CorpusFile& c, std::ostream* os) { *os << c.path; }
};

// Reviewed against the plain siblings below and the files' own descriptions.
// The strict reader refuses run-length and other compressions, bit fields
// other than at 16 bits, depths outside 1, 4, 8, 16, 24, 32, top-down or
// negative sizes, the 12-byte headers of the oldest format (read as a 40-byte
// header they give a nonsense compression), and a size beyond the limits. Its
// pixels are the wide reader's but for the palettes of OS/2 2.x files, which
// it takes from byte 54, and the alpha of 16-bit files, which it leaves at 0.
constexpr CorpusFile kCorpus[] = {
    {"b/badbitcount.bmp",
     {kRefused, "unsupported bit depth", 0x0000000000000000ull},
     {kRefused, "unsupported bit depth (30000 bits per pixel)", 0x0000000000000000ull}},
    {"b/badbitssize.bmp", {kRead, "", 0x9771acb0324fd867ull}, {kRead, "", 0x9771acb0324fd867ull}},
    {"b/baddens1.bmp", {kRead, "", 0x9771acb0324fd867ull}, {kRead, "", 0x9771acb0324fd867ull}},
    {"b/baddens2.bmp", {kRead, "", 0x9771acb0324fd867ull}, {kRead, "", 0x9771acb0324fd867ull}},
    {"b/badfilesize.bmp", {kRead, "", 0x9771acb0324fd867ull}, {kRead, "", 0x9771acb0324fd867ull}},
    {"b/badheadersize.bmp", {kRead, "", 0x04fc6b731a2c6147ull}, {kRead, "", 0x04fc6b731a2c6147ull}},
    {"b/badpalettesize.bmp",
     {kRead, "", 0x77e5d96ee0695161ull},
     {kRead, "", 0x77e5d96ee0695161ull}},
    {"b/badplanes.bmp", {kRead, "", 0x9771acb0324fd867ull}, {kRead, "", 0x9771acb0324fd867ull}},
    {"b/badrle.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x46cf103fbb3ae202ull}},
    {"b/badrle4.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x6948df27f2123bc6ull}},
    {"b/badrle4bis.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x125ee9b52642c877ull}},
    {"b/badrle4ter.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x06ee9d646e31c29full}},
    {"b/badrlebis.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x883aa7e568b310b6ull}},
    {"b/badrleter.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x88765836c19b694bull}},
    {"b/badwidth.bmp",
     {kRefused, "width or height below 1 (top-down files are not supported)",
      0x0000000000000000ull},
     {kRefused, "width or height below 1", 0x0000000000000000ull}},
    {"b/pal8badindex.bmp", {kRead, "", 0xd01702e70ecacc2full}, {kRead, "", 0xd01702e70ecacc2full}},
    {"b/reallybig.bmp",
     {kRefused, "image too large", 0x0000000000000000ull},
     {kRefused, "3000000 x 2000000 is 6000000000000 pixels, more than the limit of 268435456",
      0x0000000000000000ull}},
    {"b/rgb16-880.bmp", {kRead, "", 0x2becce97eec4a88cull}, {kRead, "", 0x2becce97eec4a88cull}},
    {"b/rletopdown.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRefused, "run-length data in a top-down file", 0x0000000000000000ull}},
    {"b/shortfile.bmp",
     {kRead, "", 0xb141bfa4f3b65397ull},
     {kDamaged, "file ends inside the pixel data (13 of 64 rows)", 0xb141bfa4f3b65397ull}},
    {"g/pal1.bmp", {kRead, "", 0x9771acb0324fd867ull}, {kRead, "", 0x9771acb0324fd867ull}},
    {"g/pal1bg.bmp", {kRead, "", 0xcb6c2d80c4974e5full}, {kRead, "", 0xcb6c2d80c4974e5full}},
    {"g/pal1wb.bmp", {kRead, "", 0x9771acb0324fd867ull}, {kRead, "", 0x9771acb0324fd867ull}},
    {"g/pal4.bmp", {kRead, "", 0x60c4126c3bac1158ull}, {kRead, "", 0x60c4126c3bac1158ull}},
    {"g/pal4gs.bmp", {kRead, "", 0x16dc903aed24ad1full}, {kRead, "", 0x16dc903aed24ad1full}},
    {"g/pal4rle.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x60c4126c3bac1158ull}},
    {"g/pal8-0.bmp", {kRead, "", 0x77e5d96ee0695161ull}, {kRead, "", 0x77e5d96ee0695161ull}},
    {"g/pal8.bmp", {kRead, "", 0x77e5d96ee0695161ull}, {kRead, "", 0x77e5d96ee0695161ull}},
    {"g/pal8gs.bmp", {kRead, "", 0x351299eab7f7543eull}, {kRead, "", 0x351299eab7f7543eull}},
    {"g/pal8nonsquare.bmp", {kRead, "", 0xfa2ac93355e37c75ull}, {kRead, "", 0xfa2ac93355e37c75ull}},
    {"g/pal8os2.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x77e5d96ee0695161ull}},
    {"g/pal8rle.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x77e5d96ee0695161ull}},
    {"g/pal8topdown.bmp",
     {kRefused, "width or height below 1 (top-down files are not supported)",
      0x0000000000000000ull},
     {kRead, "", 0x77e5d96ee0695161ull}},
    {"g/pal8v4.bmp", {kRead, "", 0x77e5d96ee0695161ull}, {kRead, "", 0x77e5d96ee0695161ull}},
    {"g/pal8v5.bmp", {kRead, "", 0x77e5d96ee0695161ull}, {kRead, "", 0x77e5d96ee0695161ull}},
    {"g/pal8w124.bmp", {kRead, "", 0xf19612c6a4397c34ull}, {kRead, "", 0xf19612c6a4397c34ull}},
    {"g/pal8w125.bmp", {kRead, "", 0x6a0d85719c708bd6ull}, {kRead, "", 0x6a0d85719c708bd6ull}},
    {"g/pal8w126.bmp", {kRead, "", 0xc057786db1ff2c00ull}, {kRead, "", 0xc057786db1ff2c00ull}},
    {"g/rgb16-565.bmp", {kRead, "", 0xa41d7eb991d200e4ull}, {kRead, "", 0xa41d7eb991d200e4ull}},
    {"g/rgb16-565pal.bmp", {kRead, "", 0xa41d7eb991d200e4ull}, {kRead, "", 0xa41d7eb991d200e4ull}},
    {"g/rgb16.bmp", {kRead, "", 0x6ded834ceba93864ull}, {kRead, "", 0x6ded834ceba93864ull}},
    {"g/rgb16bfdef.bmp", {kRead, "", 0x6ded834ceba93864ull}, {kRead, "", 0x6ded834ceba93864ull}},
    {"g/rgb24.bmp", {kRead, "", 0x0f6ac8bf576e4bf2ull}, {kRead, "", 0x0f6ac8bf576e4bf2ull}},
    {"g/rgb24pal.bmp", {kRead, "", 0x0f6ac8bf576e4bf2ull}, {kRead, "", 0x0f6ac8bf576e4bf2ull}},
    {"g/rgb32.bmp", {kRead, "", 0x79f4b96e1476f43aull}, {kRead, "", 0x79f4b96e1476f43aull}},
    {"g/rgb32bf.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x79f4b96e1476f43aull}},
    {"g/rgb32bfdef.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x79f4b96e1476f43aull}},
    {"q/pal1huffmsb.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRefused, "OS/2 Huffman compression is not supported", 0x0000000000000000ull}},
    {"q/pal1p1.bmp", {kRead, "", 0x19863a4f0c9ccf47ull}, {kRead, "", 0x19863a4f0c9ccf47ull}},
    {"q/pal2.bmp",
     {kRefused, "unsupported bit depth", 0x0000000000000000ull},
     {kRead, "", 0x9e5cc21195b6c5aeull}},
    {"q/pal2color.bmp",
     {kRefused, "unsupported bit depth", 0x0000000000000000ull},
     {kRead, "", 0x79525680705ce167ull}},
    {"q/pal4rlecut.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x4ac253908c3db968ull}},
    {"q/pal4rletrns.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0xed0a197e2509e028ull}},
    {"q/pal8offs.bmp", {kRead, "", 0x77e5d96ee0695161ull}, {kRead, "", 0x77e5d96ee0695161ull}},
    {"q/pal8os2-hs.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x77e5d96ee0695161ull}},
    {"q/pal8os2-sz.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x77e5d96ee0695161ull}},
    {"q/pal8os2sp.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x77e5d96ee0695161ull}},
    {"q/pal8os2v2-16.bmp", {kRead, "", 0x4dfbe6c7bec4cfa2ull}, {kRead, "", 0x77e5d96ee0695161ull}},
    {"q/pal8os2v2-40sz.bmp",
     {kRead, "", 0x77e5d96ee0695161ull},
     {kRead, "", 0x77e5d96ee0695161ull}},
    {"q/pal8os2v2-sz.bmp", {kRead, "", 0x7945e80c932f89cbull}, {kRead, "", 0x77e5d96ee0695161ull}},
    {"q/pal8os2v2.bmp", {kRead, "", 0x7945e80c932f89cbull}, {kRead, "", 0x77e5d96ee0695161ull}},
    {"q/pal8oversizepal.bmp",
     {kRead, "", 0x77e5d96ee0695161ull},
     {kRead, "", 0x77e5d96ee0695161ull}},
    {"q/pal8rlecut.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x64fe19f13299cfb3ull}},
    {"q/pal8rletrns.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0xa94db763ee609775ull}},
    {"q/rgb16-231.bmp", {kRead, "", 0xa6b94826a6a1b844ull}, {kRead, "", 0xa6b94826a6a1b844ull}},
    {"q/rgb16-3103.bmp", {kRead, "", 0x3f4e604b9d0c9094ull}, {kRead, "", 0x3f4e604b9d0c9094ull}},
    {"q/rgb16faketrns.bmp", {kRead, "", 0x6ded834ceba93864ull}, {kRead, "", 0x6ded834ceba93864ull}},
    {"q/rgb24jpeg.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRefused, "embedded JPEG image is not supported", 0x0000000000000000ull}},
    {"q/rgb24largepal.bmp", {kRead, "", 0x0f6ac8bf576e4bf2ull}, {kRead, "", 0x0f6ac8bf576e4bf2ull}},
    {"q/rgb24lprof.bmp", {kRead, "", 0x0f6ac8bf576e4bf2ull}, {kRead, "", 0x0f6ac8bf576e4bf2ull}},
    {"q/rgb24png.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRefused, "embedded PNG image is not supported", 0x0000000000000000ull}},
    {"q/rgb24prof.bmp", {kRead, "", 0x0f6ac8bf576e4bf2ull}, {kRead, "", 0x0f6ac8bf576e4bf2ull}},
    {"q/rgb24prof2.bmp", {kRead, "", 0xeb401397e79f53b8ull}, {kRead, "", 0xeb401397e79f53b8ull}},
    {"q/rgb24rle24.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x12f832193086ccb1ull}},
    {"q/rgb32-111110.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x352d7835b5b5f9a2ull}},
    {"q/rgb32-7187.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x00dd19756a3ced63ull}},
    {"q/rgb32-xbgr.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x79f4b96e1476f43aull}},
    {"q/rgb32fakealpha.bmp",
     {kRead, "", 0x758f6176cc845816ull},
     {kRead, "", 0x758f6176cc845816ull}},
    {"q/rgb32h52.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x79f4b96e1476f43aull}},
    {"q/rgba16-1924.bmp", {kRead, "", 0x36b5211b9086be8cull}, {kRead, "", 0x5ce89515c261af45ull}},
    {"q/rgba16-4444.bmp", {kRead, "", 0x8e0436953cf3aa24ull}, {kRead, "", 0x77e6c8dd2056ab0dull}},
    {"q/rgba16-5551.bmp", {kRead, "", 0x6ded834ceba93864ull}, {kRead, "", 0xe9c840109381fee4ull}},
    {"q/rgba32-1.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0xbb68a92cc77712fcull}},
    {"q/rgba32-1010102.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x7ee5ac1ad326aec2ull}},
    {"q/rgba32-2.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0xbb68a92cc77712fcull}},
    {"q/rgba32-61754.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x869f566cc45af670ull}},
    {"q/rgba32-81284.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0x9185aae4b7122119ull}},
    {"q/rgba32abf.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0xbb68a92cc77712fcull}},
    {"q/rgba32h56.bmp",
     {kRefused, "unsupported compression (run-length or bit fields)", 0x0000000000000000ull},
     {kRead, "", 0xbb68a92cc77712fcull}},
    {"q/rgba64.bmp",
     {kRefused, "unsupported bit depth", 0x0000000000000000ull},
     {kRefused, "unsupported bit depth (64 bits per pixel)", 0x0000000000000000ull}},
    {"x/ba-bm.bmp",
     {kRefused, "not a BMP file", 0x0000000000000000ull},
     {kRefused, "not a BMP file", 0x0000000000000000ull}},
};

// An empty relative path gives the corpus root itself, which TableListsEveryFile walks.
std::string CorpusPath(const std::string& relative) {
    return SourcePath("tests/corpus/bmpsuite/" + relative);
}

// FNV-1a over width, height, depth and every pixel's four bytes.
std::uint64_t PixelHash(const Bitmap& b) {
    // The standard 64-bit FNV-1a offset basis.
    std::uint64_t h = 1469598103934665603ull;
    // Each call folds one whole unsigned value into h, not its separate bytes.
    const auto mix = [&h](unsigned v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    // The size and depth go in before the pixels. Two decodes with the same pixel bytes but a
    // different shape or depth therefore hash differently.
    mix(static_cast<unsigned>(b.Width()));
    mix(static_cast<unsigned>(b.Height()));
    mix(static_cast<unsigned>(b.BitDepth()));
    // Pixels are mixed in their storage order, so the same colours in another order give another
    // hash.
    for (const BgraPixel& p : b.pixels) {
        mix(p.blue);
        mix(p.green);
        mix(p.red);
        mix(p.alpha);
    }
    return h;
}

// The paths listed in the table must be exactly the .bmp files under the corpus root. A new file
// without a row fails here, and so does a row whose file is gone.
TEST(Corpus, TableListsEveryFile) {
    std::set<std::string> listed;
    for (const CorpusFile& file : kCorpus)
        listed.insert(file.path);
    std::set<std::string> present;
    const std::filesystem::path root = CorpusPath("");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".bmp") {
            // generic_string uses forward slashes, so the keys take the table's "b/name.bmp" form
            // on any platform.
            present.insert(std::filesystem::relative(entry.path(), root).generic_string());
        }
    }
    EXPECT_EQ(listed, present);
}

// One test instance per row of kCorpus, each named by Name below.
class CorpusFileTest : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(CorpusFileTest, EachReaderAsItsColumnSays) {
    const CorpusFile& file = GetParam();
    const std::string path = CorpusPath(file.path);
    // The outcome and reason are always compared. The hash is compared only when something was
    // decoded, so a damaged read's partial pixels are checked too, while a refused read's bitmap
    // is ignored.
    const auto expect = [](const Reading& expected, Outcome outcome, const std::string& reason,
                           const Bitmap& b, const char* reader) {
        SCOPED_TRACE(reader);
        EXPECT_EQ(outcome, expected.outcome);
        EXPECT_EQ(reason, expected.reason);
        if (outcome != kRefused) {
            EXPECT_EQ(PixelHash(b), expected.hash);
        }
    };

    Bitmap strict;
    // The strict reason is Describe's phrase on failure and empty on success. b/shortfile.bmp is
    // therefore kRead in this column even though the wide reader finds it damaged.
    const ReadResult result = strict.Read(path.c_str());
    expect(file.strict, result == ReadResult::kOk ? kRead : kRefused,
           result == ReadResult::kOk ? "" : Describe(result), strict, "strict");

    Bitmap wide;
    const BmpReadReport report = ReadBmpFile(path.c_str(), wide);
    // Any result other than kOk is a refusal. Only a successful read is then split into damaged
    // and whole.
    const Outcome outcome = report.result != ReadResult::kOk ? kRefused
                            : report.Damaged()               ? kDamaged
                                                             : kRead;
    // A whole read is listed with an empty reason, so DescribeDamage must return an empty string
    // when nothing is missing.
    expect(file.wide, outcome,
           outcome == kRefused ? DescribeRefusal(report) : DescribeDamage(report), wide, "wide");
    // The wide report also predicts the strict reader: strictReaderAccepts must be true exactly
    // when the strict column is not kRefused.
    EXPECT_EQ(report.strictReaderAccepts, file.strict.outcome != kRefused);
}

// convert uses the wide reader. Only a whole read succeeds without options. A damaged or refused
// file ends with exit 1, a message naming the file and the wide reason, and no output.
TEST_P(CorpusFileTest, ConvertReadsOrRefuses) {
    const CorpusFile& file = GetParam();
    TempDir dir;
    const std::string out = dir.File("out.bmp");
    const ProgramResult run = RunBmpfx({"convert", CorpusPath(file.path), out});
    if (file.wide.outcome == kRead) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(FileExists(out));
    } else {
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // The message shows the full corpus path. It ends in file.path, so searching for the
        // relative path followed by ": " and the reason matches its tail.
        EXPECT_NE(run.err.find(std::string(file.path) + ": " + file.wide.reason), std::string::npos)
            << run.err;
        EXPECT_FALSE(FileExists(out));
    }
    // The output was just checked to be absent, so finding it now shows that the --allow-truncated
    // run wrote it.
    if (file.wide.outcome == kDamaged) {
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
    // fun's last argument, 1, is passed through unchanged. The point here is only whether the file
    // loads.
    const ProgramResult run = RunBmpfx({"fun", in, out, "1"});
    if (file.strict.outcome != kRefused) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(FileExists(out));
    } else {
        // On refusal, fun exits with 255 and prints exactly one line naming the input path, with
        // nothing on standard output.
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_EQ(run.err, "Error loading image: " + in + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(FileExists(out));
    }
    // After a success the folder holds only out.bmp, and after a failure it holds nothing. Any
    // other file the program leaves beside its output fails the test.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              file.strict.outcome != kRefused ? 1 : 0)
        << "a temporary file was left behind";
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so every other
// character becomes '_'. For example, "b/badrle4.bmp" becomes "b_badrle4_bmp".
std::string Name(const ::testing::TestParamInfo<CorpusFile>& info) {
    std::string name = info.param.path;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, CorpusFileTest, ::testing::ValuesIn(kCorpus), Name);

// The alpha of the 16-bit files with an alpha mask is the field of each stored
// value widened to 0..255 with rounding; their colours are the strict reader's.
TEST(WideReaderCorpus, SixteenBitAlphaIsTheScaledAlphaField) {
    // Three 16-bit files whose headers carry an alpha mask. Both readers must accept them.
    for (const char* name : {"q/rgba16-4444.bmp", "q/rgba16-5551.bmp", "q/rgba16-1924.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = CorpusPath(name);
        // The raw bytes let the expected alpha be computed straight from each stored value,
        // independently of either reader.
        const Bytes bytes = ReadFileBytes(path);
        Bitmap strict;
        ASSERT_TRUE(strict.ReadFromFile(path.c_str()));
        Bitmap wide;
        const BmpReadReport report = ReadBmpFile(path.c_str(), wide);
        ASSERT_EQ(report.result, ReadResult::kOk);
        // field reads a little-endian 32-bit value at the given byte offset.
        const auto field = [&](std::size_t offset) {
            return static_cast<std::uint32_t>(bytes[offset] | bytes[offset + 1] << 8 |
                                              bytes[offset + 2] << 16 | bytes[offset + 3] << 24);
        };
        // The four masks start at byte 54 in the order red, green, blue, alpha, so 54 + 12 is the
        // alpha mask. The wide report must give the same value in masks[3].
        const std::uint32_t mask = field(54 + 12);
        EXPECT_EQ(report.masks[3], mask);
        // shift counts the mask's trailing zero bits, and maximum is the field's largest value.
        // For a 5-bit field, maximum is 31, and a stored 16 gives floor(16 * 255 / 31 + 0.5) =
        // floor(132.11) = 132.
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const double maximum = static_cast<double>(mask >> shift);
        // Bytes 10 to 13 of the file header give the offset of the pixel data.
        const std::size_t pixels = field(10);
        // Each pixel takes 2 bytes and rows are padded to a multiple of 4. A width of 127 gives
        // 254 bytes, padded to 256.
        const std::size_t rowBytes = (2 * static_cast<std::size_t>(wide.Width()) + 3) / 4 * 4;
        for (int y = 0; y < wide.Height(); ++y) {
            for (int x = 0; x < wide.Width(); ++x) {
                // Rows are stored bottom-up, so image row y is stored row Height - 1 - y.
                const std::size_t at = pixels +
                                       static_cast<std::size_t>(wide.Height() - 1 - y) * rowBytes +
                                       2 * static_cast<std::size_t>(x);
                // A little-endian 16-bit pixel value.
                const unsigned value = bytes[at] | bytes[at + 1] << 8;
                const auto alpha =
                    static_cast<int>(std::floor(((value & mask) >> shift) * 255.0 / maximum + 0.5));
                // The strict pixel supplies the colours, and its alpha must be 0. With the
                // computed alpha in its place, the whole pixel must equal the wide reader's.
                BgraPixel expected = strict.GetPixel(x, y);
                ASSERT_EQ(expected.alpha, 0) << "the strict reader keeps alpha 0";
                expected.alpha = static_cast<std::uint8_t>(alpha);
                ASSERT_EQ(wide.GetPixel(x, y), expected) << x << ", " << y;
            }
        }
    }
}

// Each variant is a run-length, top-down, OS/2-header or bit-field form of its plain sibling. It
// must read with kOk and give exactly the sibling's size and pixels.
TEST(WideReaderCorpus, VariantsDecodeToTheirPlainSibling) {
    const std::pair<const char*, const char*> siblings[] = {
        {"g/pal4rle.bmp", "g/pal4.bmp"},     {"g/pal8rle.bmp", "g/pal8.bmp"},
        {"g/pal8topdown.bmp", "g/pal8.bmp"}, {"g/pal8os2.bmp", "g/pal8.bmp"},
        {"q/pal8os2v2.bmp", "g/pal8.bmp"},   {"q/pal8os2v2-16.bmp", "g/pal8.bmp"},
        {"q/pal8os2-sz.bmp", "g/pal8.bmp"},  {"q/pal8os2-hs.bmp", "g/pal8.bmp"},
        {"q/pal8os2sp.bmp", "g/pal8.bmp"},   {"q/pal8os2v2-sz.bmp", "g/pal8.bmp"},
        {"g/rgb32bf.bmp", "g/rgb32.bmp"},    {"g/rgb32bfdef.bmp", "g/rgb32.bmp"},
        {"q/rgb32-xbgr.bmp", "g/rgb24.bmp"}, {"q/rgb32h52.bmp", "g/rgb24.bmp"},
    };
    for (const auto& [variant, plain] : siblings) {
        Bitmap a;
        Bitmap b;
        ASSERT_EQ(ReadBmpFile(CorpusPath(variant).c_str(), a).result, ReadResult::kOk) << variant;
        ASSERT_EQ(ReadBmpFile(CorpusPath(plain).c_str(), b).result, ReadResult::kOk) << plain;
        // BitDepth is not compared, which is what lets 32-bit variants match the 24-bit rgb24.bmp.
        EXPECT_EQ(a.Width(), b.Width()) << variant;
        EXPECT_EQ(a.Height(), b.Height()) << variant;
        // The pixel vectors are compared whole, alpha included, so a variant must decode to the
        // same alpha as its sibling.
        EXPECT_EQ(a.pixels, b.pixels) << variant;
    }
}

}  // namespace
}  // namespace bmpfx::testing
