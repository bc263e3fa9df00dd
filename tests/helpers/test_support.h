// Shared helpers of the test programs: temporary folders, file bytes, and
// hand-made BMP files.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <bmpfx/canvas/canvas.h>

namespace bmpfx {

// Failure messages show pixels as numbers rather than bytes.
void PrintTo(const Rgba& p, std::ostream* os);
void PrintTo(const BgraPixel& p, std::ostream* os);

}  // namespace bmpfx

namespace bmpfx::testing {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
bool FileExists(const std::string& path);

// Whether `part` occurs in `text` (a program's message, say).
inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The folder of the source tree, for the committed samples and corpus.
std::string SourcePath(const std::string& relative);

// Appends a little-endian field of the given width.
void Put16(Bytes& out, std::uint32_t value);
void Put32(Bytes& out, std::uint32_t value);

// The fields of a BMP file, with the values of an ordinary one by default.
// BuildBmp lays them out as headers, then `afterHeaders` (palette, masks or a
// gap), then `pixelData`; bfOffBits is 54 + afterHeaders.size() unless set.
struct BmpFields {
    std::uint16_t bfType = 19778;
    std::uint32_t bfSize = 0;
    std::int64_t bfOffBits = -1;  // -1: computed
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 1;
    std::int32_t biHeight = 1;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 24;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 2835;
    std::int32_t biYPelsPerMeter = 2835;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
    Bytes afterHeaders;
    Bytes pixelData;
};
Bytes BuildBmp(const BmpFields& fields);

// What a program run gave: exit code (or 128 + signal), standard output and error.
struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs a program with these arguments (argv[0] first), no shell involved,
// standard input from /dev/null. A program that cannot be started gives exit
// code -1 and the system's reason in `err`.
ProgramResult RunProgram(const std::vector<std::string>& argv);
// Runs the bmpfx program with these arguments (through the emulator in a
// cross build: BMPFX_CLI_COMMAND).
ProgramResult RunBmpfx(const std::vector<std::string>& args);
// Runs a bash command line (with pipefail) in which $BMPFX runs the program.
ProgramResult RunBmpfxShell(const std::string& line);
// Why the program cannot start programs of its own build here (batch starts
// itself): an emulated program can start another one only through
// binfmt_misc. Empty where it can.
std::string WhyProgramsCannotStartThemselves();
// Skips the calling test, with the reason, where that is so.
#define BMPFX_SKIP_WHERE_PROGRAMS_CANNOT_START_THEMSELVES()                              \
    do {                                                                                 \
        const std::string reason = ::bmpfx::testing::WhyProgramsCannotStartThemselves(); \
        if (!reason.empty()) GTEST_SKIP() << reason;                                     \
    } while (0)
// The emulator the test programs run under in a cross build ("qemu-aarch64"),
// or empty.
std::string Emulator();

// A canvas of w x h whose pixel (x, y) is f(x, y).
template <typename F>
Canvas MakeCanvas(int w, int h, F f) {
    Canvas c = *Canvas::Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.At(x, y) = f(x, y);
    return c;
}
inline Canvas UniformCanvas(int w, int h, Rgba colour) {
    return MakeCanvas(w, h, [&](int, int) { return colour; });
}
// A canvas of varied colours and alphas, the same for a given size and seed.
inline Canvas VariedCanvas(int w, int h, std::uint32_t seed = 1) {
    return MakeCanvas(w, h, [&](int, int) {
        seed = seed * 1664525u + 1013904223u;
        return Rgba{static_cast<std::uint8_t>(seed >> 24), static_cast<std::uint8_t>(seed >> 16),
                    static_cast<std::uint8_t>(seed >> 8), static_cast<std::uint8_t>(seed >> 4)};
    });
}
// Grey level v in r, g and b, with alpha a.
inline Rgba Grey(int v, int a) {
    const auto g = static_cast<std::uint8_t>(v);
    return Rgba{g, g, g, static_cast<std::uint8_t>(a)};
}

}  // namespace bmpfx::testing
