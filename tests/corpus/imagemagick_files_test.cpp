// Files written by ImageMagick, read by the wide reader with the pixels
// ImageMagick itself reads back from them. tests/corpus/imagemagick holds each
// file beside a PAM file of ImageMagick's decode, written by its
// regenerate.sh, so that no ImageMagick is needed here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/wide_reader.h>

#include "helpers/test_support.h"

namespace bmpfx {
namespace {

// An 8-bit RGBA PAM file as ImageMagick writes it.
struct Pam {
    int width = 0;
    int height = 0;
    testing::Bytes rgba;  // rows from the top
};

Pam ReadPam(const std::string& path) {
    const testing::Bytes bytes = testing::ReadFileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    const std::string end = "ENDHDR\n";
    const std::size_t body = text.find(end);
    Pam pam;
    if (text.rfind("P7\n", 0) != 0 || body == std::string::npos) return pam;
    std::istringstream header(text.substr(0, body));
    std::string key;
    int depth = 0;
    int maxval = 0;
    while (header >> key) {
        if (key == "WIDTH") header >> pam.width;
        if (key == "HEIGHT") header >> pam.height;
        if (key == "DEPTH") header >> depth;
        if (key == "MAXVAL") header >> maxval;
    }
    if (depth != 4 || maxval != 255) return Pam{};
    pam.rgba.assign(bytes.begin() + static_cast<long>(body + end.size()), bytes.end());
    return pam;
}

TEST(ImageMagickFiles, ReadWithThePixelsImageMagickReadsBack) {
    struct Case {
        const char* name;  // under tests/corpus/imagemagick, without .bmp
        HeaderKind header;
        Compression compression;
        int bitsPerPixel;
        bool topDown;
        bool alpha;   // the file holds alpha, so it is compared too
        bool strict;  // Bitmap::ReadFromFile takes it as well
        // Bits of each colour field and of the alpha field in the file. Our
        // reader moves a narrow colour field to the top bits, where
        // ImageMagick also fills the low bits from it; ImageMagick widens alpha
        // by a shift, where ours scales it to reach 255.
        int colourBits = 8;
        int alphaBits = 8;
    };
    const Case cases[] = {
        {"pal8rle", HeaderKind::kWindows, Compression::kRle8, 8, false, false, false},
        {"os2rgb24", HeaderKind::kOs2Core, Compression::kNone, 24, false, false, false},
        {"os2pal4", HeaderKind::kOs2Core, Compression::kNone, 4, false, false, false},
        {"rgba32", HeaderKind::kWindows, Compression::kBitFields, 32, false, true, false},
        {"rgb24topdown", HeaderKind::kWindows, Compression::kNone, 24, true, false, false},
        {"argb1555", HeaderKind::kWindows, Compression::kBitFields, 16, false, true, true, 5, 1},
        {"argb4444", HeaderKind::kWindows, Compression::kBitFields, 16, false, true, true, 4, 4},
    };
    for (const Case& c : cases) {
        const std::string base = testing::SourcePath("tests/corpus/imagemagick/") + c.name;
        Bitmap b;
        const BmpReadReport r = ReadBmpFile((base + ".bmp").c_str(), b);
        ASSERT_EQ(r.result, ReadResult::kOk) << c.name << ": " << DescribeRefusal(r);
        EXPECT_FALSE(r.Damaged()) << c.name << ": " << DescribeDamage(r);
        EXPECT_EQ(r.headerKind, c.header) << c.name;
        EXPECT_EQ(r.compression, c.compression) << c.name;
        EXPECT_EQ(r.bitsPerPixel, c.bitsPerPixel) << c.name;
        EXPECT_EQ(r.topDown, c.topDown) << c.name;
        EXPECT_EQ(r.strictReaderAccepts, c.strict) << c.name;

        const Pam expected = ReadPam(base + ".pam");
        ASSERT_EQ(b.Width(), expected.width) << c.name;
        ASSERT_EQ(b.Height(), expected.height) << c.name;
        ASSERT_EQ(expected.rgba.size(), 4u * b.pixels.size()) << c.name;
        const auto colour = [&c](std::uint8_t v) {
            return static_cast<std::uint8_t>(v & (0xFF << (8 - c.colourBits)));
        };
        const auto alpha = [&c](std::uint8_t v) {
            const double maximum = (1 << c.alphaBits) - 1;
            return static_cast<std::uint8_t>(
                std::floor((v >> (8 - c.alphaBits)) * 255.0 / maximum + 0.5));
        };
        int wrong = 0;
        for (int y = 0; y < b.Height(); ++y) {
            for (int x = 0; x < b.Width(); ++x) {
                const BgraPixel p = b.GetPixel(x, y);
                const std::uint8_t* e = &expected.rgba[4 * (std::size_t(y) * b.Width() + x)];
                const bool same = p.red == colour(e[0]) && p.green == colour(e[1]) &&
                                  p.blue == colour(e[2]) && (!c.alpha || p.alpha == alpha(e[3]));
                if (!same && ++wrong <= 3) {
                    ADD_FAILURE() << c.name << " at " << x << ", " << y << ": read " << int(p.red)
                                  << " " << int(p.green) << " " << int(p.blue) << " "
                                  << int(p.alpha) << ", ImageMagick " << int(e[0]) << " "
                                  << int(e[1]) << " " << int(e[2]) << " " << int(e[3]);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

}  // namespace
}  // namespace bmpfx
