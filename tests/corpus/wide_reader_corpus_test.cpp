// Every BMP Suite file through both readers: whether the strict reader takes
// it, what the wide reader makes of it, and a hash of the wide reader's
// decoded pixels, so that a wrong decode cannot pass as a read. Variants of a
// plain file decode to exactly its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/wide_reader.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

// The three outcomes the table records for the wide reader, worked out in the test below from the
// report: kRefused when the result is not kOk, kDamaged when it is kOk but Damaged() is true,
// otherwise kRead.
enum Wide { kRead, kDamaged, kRefused };

// One row of the expected table: a file, whether each reader takes it, and the hash its wide
// decode must match. The hash is checked only when the outcome is not kRefused, so refused rows
// hold 0 unchecked.
struct CorpusFile {
    const char* path;  // under tests/corpus/bmpsuite
    bool strict;       // Bitmap::ReadFromFile takes it
    Wide wide;
    std::uint64_t hash;  // of the wide reader's size, depth and pixels; 0 when refused
};

// Reviewed against the plain siblings below and the files' own descriptions.
constexpr CorpusFile kCorpus[] = {
    {"b/badbitcount.bmp", false, kRefused, 0x0000000000000000ull},
    {"b/badbitssize.bmp", true, kRead, 0x9771acb0324fd867ull},
    {"b/baddens1.bmp", true, kRead, 0x9771acb0324fd867ull},
    {"b/baddens2.bmp", true, kRead, 0x9771acb0324fd867ull},
    {"b/badfilesize.bmp", true, kRead, 0x9771acb0324fd867ull},
    {"b/badheadersize.bmp", true, kRead, 0x04fc6b731a2c6147ull},
    {"b/badpalettesize.bmp", true, kRead, 0x77e5d96ee0695161ull},
    {"b/badplanes.bmp", true, kRead, 0x9771acb0324fd867ull},
    {"b/badrle.bmp", false, kRead, 0x46cf103fbb3ae202ull},
    {"b/badrle4.bmp", false, kRead, 0x6948df27f2123bc6ull},
    {"b/badrle4bis.bmp", false, kRead, 0x125ee9b52642c877ull},
    {"b/badrle4ter.bmp", false, kRead, 0x06ee9d646e31c29full},
    {"b/badrlebis.bmp", false, kRead, 0x883aa7e568b310b6ull},
    {"b/badrleter.bmp", false, kRead, 0x88765836c19b694bull},
    {"b/badwidth.bmp", false, kRefused, 0x0000000000000000ull},
    {"b/pal8badindex.bmp", true, kRead, 0xd01702e70ecacc2full},
    {"b/reallybig.bmp", false, kRefused, 0x0000000000000000ull},
    {"b/rgb16-880.bmp", true, kRead, 0x2becce97eec4a88cull},
    {"b/rletopdown.bmp", false, kRefused, 0x0000000000000000ull},
    {"b/shortfile.bmp", true, kDamaged, 0xb141bfa4f3b65397ull},
    {"g/pal1.bmp", true, kRead, 0x9771acb0324fd867ull},
    {"g/pal1bg.bmp", true, kRead, 0xcb6c2d80c4974e5full},
    {"g/pal1wb.bmp", true, kRead, 0x9771acb0324fd867ull},
    {"g/pal4.bmp", true, kRead, 0x60c4126c3bac1158ull},
    {"g/pal4gs.bmp", true, kRead, 0x16dc903aed24ad1full},
    {"g/pal4rle.bmp", false, kRead, 0x60c4126c3bac1158ull},
    {"g/pal8-0.bmp", true, kRead, 0x77e5d96ee0695161ull},
    {"g/pal8.bmp", true, kRead, 0x77e5d96ee0695161ull},
    {"g/pal8gs.bmp", true, kRead, 0x351299eab7f7543eull},
    {"g/pal8nonsquare.bmp", true, kRead, 0xfa2ac93355e37c75ull},
    {"g/pal8os2.bmp", false, kRead, 0x77e5d96ee0695161ull},
    {"g/pal8rle.bmp", false, kRead, 0x77e5d96ee0695161ull},
    {"g/pal8topdown.bmp", false, kRead, 0x77e5d96ee0695161ull},
    {"g/pal8v4.bmp", true, kRead, 0x77e5d96ee0695161ull},
    {"g/pal8v5.bmp", true, kRead, 0x77e5d96ee0695161ull},
    {"g/pal8w124.bmp", true, kRead, 0xf19612c6a4397c34ull},
    {"g/pal8w125.bmp", true, kRead, 0x6a0d85719c708bd6ull},
    {"g/pal8w126.bmp", true, kRead, 0xc057786db1ff2c00ull},
    {"g/rgb16-565.bmp", true, kRead, 0xa41d7eb991d200e4ull},
    {"g/rgb16-565pal.bmp", true, kRead, 0xa41d7eb991d200e4ull},
    {"g/rgb16.bmp", true, kRead, 0x6ded834ceba93864ull},
    {"g/rgb16bfdef.bmp", true, kRead, 0x6ded834ceba93864ull},
    {"g/rgb24.bmp", true, kRead, 0x0f6ac8bf576e4bf2ull},
    {"g/rgb24pal.bmp", true, kRead, 0x0f6ac8bf576e4bf2ull},
    {"g/rgb32.bmp", true, kRead, 0x79f4b96e1476f43aull},
    {"g/rgb32bf.bmp", false, kRead, 0x79f4b96e1476f43aull},
    {"g/rgb32bfdef.bmp", false, kRead, 0x79f4b96e1476f43aull},
    {"q/pal1huffmsb.bmp", false, kRefused, 0x0000000000000000ull},
    {"q/pal1p1.bmp", true, kRead, 0x19863a4f0c9ccf47ull},
    {"q/pal2.bmp", false, kRead, 0x9e5cc21195b6c5aeull},
    {"q/pal2color.bmp", false, kRead, 0x79525680705ce167ull},
    {"q/pal4rlecut.bmp", false, kRead, 0x4ac253908c3db968ull},
    {"q/pal4rletrns.bmp", false, kRead, 0xed0a197e2509e028ull},
    {"q/pal8offs.bmp", true, kRead, 0x77e5d96ee0695161ull},
    {"q/pal8os2-hs.bmp", false, kRead, 0x77e5d96ee0695161ull},
    {"q/pal8os2-sz.bmp", false, kRead, 0x77e5d96ee0695161ull},
    {"q/pal8os2sp.bmp", false, kRead, 0x77e5d96ee0695161ull},
    {"q/pal8os2v2-16.bmp", true, kRead, 0x77e5d96ee0695161ull},
    {"q/pal8os2v2-40sz.bmp", true, kRead, 0x77e5d96ee0695161ull},
    {"q/pal8os2v2-sz.bmp", true, kRead, 0x77e5d96ee0695161ull},
    {"q/pal8os2v2.bmp", true, kRead, 0x77e5d96ee0695161ull},
    {"q/pal8oversizepal.bmp", true, kRead, 0x77e5d96ee0695161ull},
    {"q/pal8rlecut.bmp", false, kRead, 0x64fe19f13299cfb3ull},
    {"q/pal8rletrns.bmp", false, kRead, 0xa94db763ee609775ull},
    {"q/rgb16-231.bmp", true, kRead, 0xa6b94826a6a1b844ull},
    {"q/rgb16-3103.bmp", true, kRead, 0x3f4e604b9d0c9094ull},
    {"q/rgb16faketrns.bmp", true, kRead, 0x6ded834ceba93864ull},
    {"q/rgb24jpeg.bmp", false, kRefused, 0x0000000000000000ull},
    {"q/rgb24largepal.bmp", true, kRead, 0x0f6ac8bf576e4bf2ull},
    {"q/rgb24lprof.bmp", true, kRead, 0x0f6ac8bf576e4bf2ull},
    {"q/rgb24png.bmp", false, kRefused, 0x0000000000000000ull},
    {"q/rgb24prof.bmp", true, kRead, 0x0f6ac8bf576e4bf2ull},
    {"q/rgb24prof2.bmp", true, kRead, 0xeb401397e79f53b8ull},
    {"q/rgb24rle24.bmp", false, kRead, 0x12f832193086ccb1ull},
    {"q/rgb32-111110.bmp", false, kRead, 0x352d7835b5b5f9a2ull},
    {"q/rgb32-7187.bmp", false, kRead, 0x00dd19756a3ced63ull},
    {"q/rgb32-xbgr.bmp", false, kRead, 0x79f4b96e1476f43aull},
    {"q/rgb32fakealpha.bmp", true, kRead, 0x758f6176cc845816ull},
    {"q/rgb32h52.bmp", false, kRead, 0x79f4b96e1476f43aull},
    {"q/rgba16-1924.bmp", true, kRead, 0x5ce89515c261af45ull},
    {"q/rgba16-4444.bmp", true, kRead, 0x77e6c8dd2056ab0dull},
    {"q/rgba16-5551.bmp", true, kRead, 0xe9c840109381fee4ull},
    {"q/rgba32-1.bmp", false, kRead, 0xbb68a92cc77712fcull},
    {"q/rgba32-1010102.bmp", false, kRead, 0x7ee5ac1ad326aec2ull},
    {"q/rgba32-2.bmp", false, kRead, 0xbb68a92cc77712fcull},
    {"q/rgba32-61754.bmp", false, kRead, 0x869f566cc45af670ull},
    {"q/rgba32-81284.bmp", false, kRead, 0x9185aae4b7122119ull},
    {"q/rgba32abf.bmp", false, kRead, 0xbb68a92cc77712fcull},
    {"q/rgba32h56.bmp", false, kRead, 0xbb68a92cc77712fcull},
    {"q/rgba64.bmp", false, kRefused, 0x0000000000000000ull},
    {"x/ba-bm.bmp", false, kRefused, 0x0000000000000000ull},
};

// Turns a table path such as "g/pal8.bmp" into that file's place in the source tree through
// testing::SourcePath, so the tests do not rest on the working directory.
std::string CorpusPath(const std::string& relative) {
    return testing::SourcePath("tests/corpus/bmpsuite/" + relative);
}

// FNV-1a over width, height, depth and every pixel's four bytes.
std::uint64_t PixelHash(const Bitmap& b) {
    // 1469598103934665603 is the 64-bit FNV offset basis and 1099511628211 the 64-bit FNV prime.
    // Each mix XORs in a whole unsigned value and then multiplies, so the table hashes only match
    // this exact function; changing what is mixed or its order changes every entry.
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](unsigned v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    // Size and depth go in before any pixel, so a 2x3 and a 3x2 bitmap with the same pixel bytes,
    // or the same pixels at another BitDepth, hash differently.
    mix(static_cast<unsigned>(b.Width()));
    mix(static_cast<unsigned>(b.Height()));
    mix(static_cast<unsigned>(b.BitDepth()));
    // Pixels are taken in the order they sit in b.pixels, channel by channel, so a swapped
    // channel, a flipped row order or a single wrong value changes the hash.
    for (const BgraPixel& p : b.pixels) {
        mix(p.blue);
        mix(p.green);
        mix(p.red);
        mix(p.alpha);
    }
    return h;
}

// Each file goes through both Bitmap::ReadFromFile and ReadBmpFile; the strict flag in the table
// is checked against the real strict reader and against the wide report's own prediction, which
// ties the two together.
TEST(WideReaderCorpus, EveryFileAsTheTableSays) {
    for (const CorpusFile& file : kCorpus) {
        const std::string path = CorpusPath(file.path);
        Bitmap strict;
        EXPECT_EQ(strict.ReadFromFile(path.c_str()), file.strict) << file.path;
        Bitmap wide;
        const BmpReadReport report = ReadBmpFile(path.c_str(), wide);
        EXPECT_EQ(report.strictReaderAccepts, file.strict) << file.path;
        // A refusal wins over damage: any non-kOk result counts as kRefused whatever Damaged()
        // says. A file such as b/shortfile.bmp that decodes but is damaged counts as kDamaged and
        // still has its hash checked.
        const Wide outcome = report.result != ReadResult::kOk ? kRefused
                             : report.Damaged()               ? kDamaged
                                                              : kRead;
        // DescribeRefusal is streamed on every failure, so a mismatch shows the reader's reason
        // text beside the path.
        EXPECT_EQ(outcome, file.wide) << file.path << ": " << DescribeRefusal(report);
        if (outcome != kRefused) {
            // kDamaged rows are hashed as well as kRead rows, so what the wide reader fills in for
            // a damaged file is pinned down too.
            EXPECT_EQ(PixelHash(wide), file.hash) << file.path;
        }
        // Both readers give the same pixels, but for OS/2 2.x palettes and
        // the alpha of 16-bit files, which the strict reader leaves at 0.
        const bool sixteenBitAlpha = report.bitsPerPixel == 16 && report.masks[3] != 0;
        // masks[3] is the alpha mask, so a 16-bit file with no alpha mask, such as
        // g/rgb16-565.bmp, is still compared. One with an alpha mask, such as q/rgba16-4444.bmp,
        // is left to the next test.
        if (file.strict && report.headerKind != HeaderKind::kOs2V2 && !sixteenBitAlpha) {
            // Comparing whole pixel vectors also requires the two decodes to have the same number
            // of pixels.
            EXPECT_EQ(wide.pixels, strict.pixels) << file.path;
        }
    }
}

// The alpha of the 16-bit files with an alpha mask is the field of each stored
// value widened to 0..255 with rounding; their colours are the strict reader's.
TEST(WideReaderCorpus, SixteenBitAlphaIsTheScaledAlphaField) {
    // The three files in the table that are 16-bit with an alpha mask; for each, the alpha is
    // worked out again from the raw file bytes, apart from either reader.
    for (const char* name : {"q/rgba16-4444.bmp", "q/rgba16-5551.bmp", "q/rgba16-1924.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = CorpusPath(name);
        const testing::Bytes bytes = testing::ReadFileBytes(path);
        Bitmap strict;
        ASSERT_TRUE(strict.ReadFromFile(path.c_str()));
        Bitmap wide;
        const BmpReadReport report = ReadBmpFile(path.c_str(), wide);
        ASSERT_EQ(report.result, ReadResult::kOk);
        // Reads a little-endian 32-bit value at the given byte offset of the raw file.
        const auto field = [&](std::size_t offset) {
            return static_cast<std::uint32_t>(bytes[offset] | bytes[offset + 1] << 8 |
                                              bytes[offset + 2] << 16 | bytes[offset + 3] << 24);
        };
        // 14 bytes of file header plus a 40-byte info header is 54. The red, green, blue and alpha
        // masks follow as four 32-bit values, so the alpha mask starts at 54 + 12 = 66.
        const std::uint32_t mask = field(54 + 12);
        EXPECT_EQ(report.masks[3], mask);
        int shift = 0;
        // Counts the zero bits below the mask's lowest set bit: mask 0xF000 gives shift 12, and
        // 0x8000 gives shift 15.
        while (((mask >> shift) & 1) == 0)
            ++shift;
        // The largest value the alpha field can hold once shifted down. For a 4-bit field it is
        // 15, and a stored 7 becomes floor(7 * 255 / 15 + 0.5) = 119. For a 1-bit field it is 1,
        // so a stored 1 becomes 255.
        const double maximum = static_cast<double>(mask >> shift);
        // Offset 10 of the file header holds where the pixel data starts.
        const std::size_t pixels = field(10);
        // Rows of 2-byte pixels are padded to a multiple of 4 bytes: width 127 gives 254 bytes,
        // rounded up to (254 + 3) / 4 * 4 = 256.
        const std::size_t rowBytes = (2 * static_cast<std::size_t>(wide.Width()) + 3) / 4 * 4;
        for (int y = 0; y < wide.Height(); ++y) {
            for (int x = 0; x < wide.Width(); ++x) {
                // Rows are stored bottom-up, so bitmap row y is stored row Height - 1 - y, and row
                // 0 is the last one in the file.
                const std::size_t at = pixels +
                                       static_cast<std::size_t>(wide.Height() - 1 - y) * rowBytes +
                                       2 * static_cast<std::size_t>(x);
                const unsigned value = bytes[at] | bytes[at + 1] << 8;
                const auto alpha =
                    static_cast<int>(std::floor(((value & mask) >> shift) * 255.0 / maximum + 0.5));
                BgraPixel expected = strict.GetPixel(x, y);
                // This holds as an assertion first, so the expected pixel is known to carry
                // nothing but the strict reader's colours before alpha is set.
                ASSERT_EQ(expected.alpha, 0) << "the strict reader keeps alpha 0";
                expected.alpha = static_cast<std::uint8_t>(alpha);
                // The whole pixel is compared, so the wide reader's colours must equal the strict
                // reader's exactly, and its alpha must equal the rounded field.
                ASSERT_EQ(wide.GetPixel(x, y), expected) << x << ", " << y;
            }
        }
    }
}

// Each variant and its plain file go through the wide reader alone and must give the same width,
// height and pixels. Both reads must return kOk, or the ASSERT stops the test before any later
// pair is checked.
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
        EXPECT_EQ(a.Width(), b.Width()) << variant;
        EXPECT_EQ(a.Height(), b.Height()) << variant;
        // Alpha is part of the compared pixels, so a variant whose extra or reordered bytes
        // reached alpha differently from its plain sibling would fail here.
        EXPECT_EQ(a.pixels, b.pixels) << variant;
    }
}

}  // namespace
}  // namespace bmpfx
