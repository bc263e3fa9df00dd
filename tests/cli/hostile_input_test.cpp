// Hostile files: each header field pushed to the values that break careless
// readers. The library gives its documented result or a clean refusal, and the
// program says what is wrong with the file and exits with 1 (or writes a
// result for a file the reader accepts).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include <bmpfx/bitmap/bitmap.h>

#include <bmpfx/bmp/wide_reader.h>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

// The largest int32_t, used to push width and height to the top of their range.
constexpr std::int32_t kIntMax = 2147483647;

// One parametrised case: a label for the test name, an edit applied to the Ordinary record, and
// the result Bitmap::Read must return for the edited file.
struct HostileCase {
    const char* name;
    std::function<void(BmpFields&)> edit;
    ReadResult expected;
    // Test names show the case's name, not the record's bytes.
    friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

// A 2 x 2 file at 24 bits, with room in its pixel data for any reading below.
BmpFields Ordinary() {
    // Each row is 2 pixels * 3 bytes = 6 bytes, padded to 8, so 16 bytes cover both rows. They
    // also cover 2 rows of 8 bytes at 32 bits, or 2 rows of 4 bytes at 8 bits.
    BmpFields f;
    f.biWidth = 2;
    f.biHeight = 2;
    f.pixelData = Bytes(16, 0x40);
    return f;
}

// Each entry takes 4 bytes, so Palette(300) adds 1200 bytes after the headers.
Bytes Palette(int entries) {
    Bytes out;
    for (int i = 0; i < entries; ++i)
        out.insert(out.end(), {10, 20, 30, 0});
    return out;
}

// The three channel masks, red first, as they follow the info header when biCompression is 3.
Bytes Masks(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    Bytes out;
    Put32(out, red);
    Put32(out, green);
    Put32(out, blue);
    return out;
}

// Each case edits the one field or group of fields it names and leaves the rest of Ordinary as it
// is.
const HostileCase kCases[] = {
    {"width 0", [](BmpFields& f) { f.biWidth = 0; }, ReadResult::kBadDimensions},
    {"width -1", [](BmpFields& f) { f.biWidth = -1; }, ReadResult::kBadDimensions},
    {"width 2^31-1", [](BmpFields& f) { f.biWidth = kIntMax; }, ReadResult::kTooLarge},
    {"height 0", [](BmpFields& f) { f.biHeight = 0; }, ReadResult::kBadDimensions},
    {"height -2 (top-down)", [](BmpFields& f) { f.biHeight = -2; }, ReadResult::kBadDimensions},
    {"height 2^31-1", [](BmpFields& f) { f.biHeight = kIntMax; }, ReadResult::kTooLarge},
    {"width x depth beyond 32 bits",
     [](BmpFields& f) {
         // At 32 bits each pixel takes 32 bits, so a row of 1 << 27 pixels needs 2^27 * 32 = 2^32
         // bits. That is one more than an unsigned 32-bit count holds, so the width check has to
         // be done in wider arithmetic.
         f.biWidth = 1 << 27;
         f.biBitCount = 32;
         f.biHeight = 4;
     },
     ReadResult::kTooLarge},
    {"width and height at the int limit",
     [](BmpFields& f) {
         f.biWidth = kIntMax;
         f.biHeight = kIntMax;
     },
     ReadResult::kTooLarge},
    {"bit count 0", [](BmpFields& f) { f.biBitCount = 0; }, ReadResult::kUnsupportedDepth},
    {"bit count 2", [](BmpFields& f) { f.biBitCount = 2; }, ReadResult::kUnsupportedDepth},
    {"bit count 64", [](BmpFields& f) { f.biBitCount = 64; }, ReadResult::kUnsupportedDepth},
    {"compression 1", [](BmpFields& f) { f.biCompression = 1; },
     ReadResult::kUnsupportedCompression},
    {"compression 2", [](BmpFields& f) { f.biCompression = 2; },
     ReadResult::kUnsupportedCompression},
    {"compression 3 at 24 bits", [](BmpFields& f) { f.biCompression = 3; },
     ReadResult::kUnsupportedCompression},
    {"compression 4", [](BmpFields& f) { f.biCompression = 4; },
     ReadResult::kUnsupportedCompression},
    {"compression 5", [](BmpFields& f) { f.biCompression = 5; },
     ReadResult::kUnsupportedCompression},
    {"compression 0xFFFFFFFF", [](BmpFields& f) { f.biCompression = 0xFFFFFFFF; },
     ReadResult::kUnsupportedCompression},
    {"pixel offset 0", [](BmpFields& f) { f.bfOffBits = 0; }, ReadResult::kOk},
    {"pixel offset 53", [](BmpFields& f) { f.bfOffBits = 53; }, ReadResult::kOk},
    {"pixel offset beyond the end", [](BmpFields& f) { f.bfOffBits = 100000; }, ReadResult::kOk},
    {"pixel offset 0xFFFFFFFF", [](BmpFields& f) { f.bfOffBits = 0xFFFFFFFF; }, ReadResult::kOk},
    {"1-bit palette of 300 entries",
     [](BmpFields& f) {
         // A 1-bit image can index only 2 entries, so 298 of these entries go unused.
         f.biBitCount = 1;
         f.afterHeaders = Palette(300);
     },
     ReadResult::kOk},
    {"8-bit indices past a 2-entry palette",
     [](BmpFields& f) {
         f.biBitCount = 8;
         f.afterHeaders = Palette(2);
         // Every index is 200, far past the 2 entries given. The 8 bytes hold two rows of 2
         // indices, each row padded to 4 bytes.
         f.pixelData = Bytes(8, 200);
     },
     ReadResult::kOk},
    {"16-bit masks of 0",
     [](BmpFields& f) {
         // Compression 3 is accepted here with masks at 16 bits, while the same value at 24 bits
         // is refused.
         f.biBitCount = 16;
         f.biCompression = 3;
         f.afterHeaders = Masks(0, 0, 0);
     },
     ReadResult::kOk},
    {"16-bit masks of 0xFFFF",
     [](BmpFields& f) {
         f.biBitCount = 16;
         f.biCompression = 3;
         f.afterHeaders = Masks(0xFFFF, 0xFFFF, 0xFFFF);
     },
     ReadResult::kOk},
    {"16-bit masks with only high bits",
     [](BmpFields& f) {
         f.biBitCount = 16;
         f.biCompression = 3;
         f.afterHeaders = Masks(0xFFFF0000, 0x80000000, 0x00010000);
     },
     ReadResult::kOk},
    {"info header size 0xFFFFFFFF", [](BmpFields& f) { f.biSize = 0xFFFFFFFF; }, ReadResult::kOk},
    {"v5 header size with an offset inside it",
     [](BmpFields& f) {
         f.biBitCount = 8;
         // The pixel offset of 60 points inside the 14 + 124 = 138 bytes of headers.
         f.biSize = 124;
         f.bfOffBits = 60;
     },
     ReadResult::kOk},
};

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

// The library is checked against the table's expected result. The program is checked against the
// wide reader's own verdict on the same file, since the two readers can disagree.
TEST_P(HostileInputTest, LibraryAndProgramMeetItCleanly) {
    const HostileCase& c = GetParam();
    BmpFields fields = Ordinary();
    c.edit(fields);
    TempDir dir;
    const std::string in = dir.File("hostile.bmp");
    WriteFileBytes(in, BuildBmp(fields));

    Bitmap bitmap;
    EXPECT_EQ(bitmap.Read(in.c_str()), c.expected);
    // This must hold whether the read was accepted or refused.
    EXPECT_EQ(bitmap.pixels.size(), static_cast<std::size_t>(bitmap.Width()) * bitmap.Height());
    if (c.expected != ReadResult::kOk) {
        // A refused read leaves a 1-wide, 1-bit bitmap behind.
        EXPECT_EQ(bitmap.Width(), 1);
        EXPECT_EQ(bitmap.BitDepth(), 1);
    }

    // The program reads with the wide reader: it writes what that reader
    // takes whole, and refuses the rest with its reason.
    Bitmap wide;
    const BmpReadReport report = ReadBmpFile(in.c_str(), wide);
    const std::string out = dir.File("out.bmp");
    const ProgramResult run = RunBmpfx({"convert", in, out});
    // The program writes OUT only when the wide reader reports kOk with no damage. A damaged file
    // and a refused file both end with exit 1.
    if (report.result == ReadResult::kOk && !report.Damaged()) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        Bitmap written;
        EXPECT_TRUE(written.ReadFromFile(out.c_str()));
    } else {
        const std::string reason =
            report.Damaged() ? DescribeDamage(report) : DescribeRefusal(report);
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(run.exitCode, 1);
        // starts_with allows the program to add more text after the reason.
        EXPECT_TRUE(run.err.starts_with("bmpfx: cannot read " + in + ": " + reason)) << run.err;
        EXPECT_FALSE(FileExists(out));
    }
}

// gtest accepts only letters, digits and underscores in test names, so "width 2^31-1" becomes
// "width_2_31_1". The cast keeps isalnum's argument non-negative for bytes above 127.
std::string CaseName(const ::testing::TestParamInfo<HostileCase>& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Headers, HostileInputTest, ::testing::ValuesIn(kCases), CaseName);

TEST(HostileInput, FilesCutAtEveryHeaderByteAreRefused) {
    BmpFields fields = Ordinary();
    const Bytes whole = BuildBmp(fields);
    TempDir dir;
    const std::string in = dir.File("cut.bmp");
    const std::string out = dir.File("out.bmp");
    // Lengths 0 to 53 cut the file inside its 14-byte file header or its 40-byte info header.
    // Every one of these cuts must be refused.
    for (std::size_t length = 0; length < 54; ++length) {
        WriteFileBytes(in, Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
        const ProgramResult run = RunBmpfx({"convert", in, out});
        EXPECT_EQ(run.exitCode, 1) << length;
        EXPECT_NE(run.err.find("file ends inside the headers"), std::string::npos)
            << length << ": " << run.err;
    }
    // This is checked once, after all the cuts, because OUT is never created by any of the runs.
    EXPECT_FALSE(FileExists(out));
}

TEST(HostileInput, AnEmptyFileAndAFolderAreRefused) {
    TempDir dir;
    const std::string empty = dir.File("empty.bmp");
    // An empty file is the length-0 cut, here checked against the whole message rather than a
    // fragment of it.
    WriteFileBytes(empty, {});
    const std::string out = dir.File("out.bmp");
    EXPECT_EQ(RunBmpfx({"convert", empty, out}).err,
              "bmpfx: cannot read " + empty + ": file ends inside the headers\n");
    const ProgramResult folder = RunBmpfx({"convert", dir.path(), out});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.err, "bmpfx: cannot read " + dir.path() + ": is a folder\n");
    Bitmap bitmap;
    // Reading a folder through the library fails too, and it leaves the same 1-wide bitmap as any
    // other refusal.
    EXPECT_FALSE(bitmap.ReadFromFile(dir.path().c_str()));
    EXPECT_EQ(bitmap.Width(), 1);
}

}  // namespace
}  // namespace bmpfx::testing
