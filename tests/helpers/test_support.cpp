/*
 * Holds the test helpers that work the same on every system: gtest printers for pixels, TempDir's
 * cleanup, whole-file reads and writes through UTF-8 paths, little-endian writers with the BMP
 * builder, and the wrappers that start the bmpfx program. BuildBmp feeds the BmpFields values
 * through Put16 and Put32 into one byte vector, in file order. RunBmpfx and RunBmpfxShell only
 * build an argument vector and pass it to RunProgram, whose POSIX and Windows versions, like
 * TempDir's constructor and FileExists, sit in the system-specific files.
 */
#include "helpers/test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace bmpfx {

// gtest finds PrintTo by argument-dependent lookup, so it must sit in namespace bmpfx next to the
// pixel types; int{} widens each byte so it prints as a number.
void PrintTo(const Rgba& p, std::ostream* os) {
    *os << "(r " << int{p.r} << ", g " << int{p.g} << ", b " << int{p.b} << ", a " << int{p.a}
        << ")";
}

void PrintTo(const BgraPixel& p, std::ostream* os) {
    *os << "(blue " << int{p.blue} << ", green " << int{p.green} << ", red " << int{p.red}
        << ", alpha " << int{p.alpha} << ")";
}

}  // namespace bmpfx

namespace bmpfx::testing {

// Errors go into an error_code so the destructor never throws; at worst, a folder is left behind.
TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

// Names are UTF-8 on every system.
std::filesystem::path Utf8Path(const std::string& path) {
    // Copying the bytes into a u8string makes filesystem::path read them as UTF-8, whatever the
    // narrow encoding of the system.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace

// A file that cannot be opened yields an empty vector, which looks the same as an empty file.
Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string SourcePath(const std::string& relative) {
    return std::string(BMPFX_SOURCE_DIR) + "/" + relative;
}

// For example, 0x1234 appends 34 then 12; any bits above the low 16 are dropped.
void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Writes the low half first, so 0x11223344 is written as 44 33 22 11.
void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

Bytes BuildBmp(const BmpFields& f) {
    Bytes out;
    // 54 is the 14-byte file header plus the 40-byte info header; a 1024-byte palette in
    // afterHeaders gives 1078.
    const std::uint32_t offBits = f.bfOffBits >= 0
                                      ? static_cast<std::uint32_t>(f.bfOffBits)
                                      : static_cast<std::uint32_t>(54 + f.afterHeaders.size());
    // A bfSize of 0 means computed, so a built file never records a size of 0.
    const std::uint32_t size =
        f.bfSize != 0 ? f.bfSize
                      : static_cast<std::uint32_t>(54 + f.afterHeaders.size() + f.pixelData.size());
    Put16(out, f.bfType);
    Put32(out, size);
    // The two reserved fields are written as zero.
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, offBits);
    Put32(out, f.biSize);
    // Negative values keep their two's-complement bits, so a biHeight of -1 is written as FF FF FF
    // FF.
    Put32(out, static_cast<std::uint32_t>(f.biWidth));
    Put32(out, static_cast<std::uint32_t>(f.biHeight));
    Put16(out, f.biPlanes);
    Put16(out, f.biBitCount);
    Put32(out, f.biCompression);
    Put32(out, f.biSizeImage);
    Put32(out, static_cast<std::uint32_t>(f.biXPelsPerMeter));
    Put32(out, static_cast<std::uint32_t>(f.biYPelsPerMeter));
    Put32(out, f.biClrUsed);
    Put32(out, f.biClrImportant);
    out.insert(out.end(), f.afterHeaders.begin(), f.afterHeaders.end());
    out.insert(out.end(), f.pixelData.begin(), f.pixelData.end());
    return out;
}

#ifdef BMPFX_CLI_PATH
ProgramResult RunBmpfx(const std::vector<std::string>& args) {
    std::vector<std::string> argv{BMPFX_CLI_COMMAND};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

ProgramResult RunBmpfxShell(const std::string& line) {
    // pipefail makes a pipeline fail when any stage fails, not only the last one.
    return RunProgram(
        {"/bin/bash", "-c", "set -o pipefail; BMPFX='" BMPFX_CLI_COMMAND "'; " + line});
}

std::string WhyProgramsCannotStartThemselves() {
    const std::string arch = BMPFX_EMULATED_ARCH;
    // When there is no emulated architecture, or binfmt_misc has a handler registered for it, the
    // reason is empty.
    if (arch.empty() || FileExists("/proc/sys/fs/binfmt_misc/qemu-" + arch)) return "";
    return "binfmt_misc is absent: under " + Emulator() +
           " the program cannot start programs of its own";
}

std::string Emulator() {
    const std::string arch = BMPFX_EMULATED_ARCH;
    // For example, "aarch64" gives "qemu-aarch64".
    return arch.empty() ? "" : "qemu-" + arch;
}
#endif

}  // namespace bmpfx::testing
