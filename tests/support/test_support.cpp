#include "support/test_support.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bmpfx::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bmpfx-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string SourcePath(const std::string& relative) {
    return std::string(BMPFX_SOURCE_DIR) + "/" + relative;
}

void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

Bytes BuildBmp(const BmpFields& f) {
    Bytes out;
    const std::uint32_t offBits = f.bfOffBits >= 0
                                      ? static_cast<std::uint32_t>(f.bfOffBits)
                                      : static_cast<std::uint32_t>(54 + f.afterHeaders.size());
    const std::uint32_t size =
        f.bfSize != 0 ? f.bfSize
                      : static_cast<std::uint32_t>(54 + f.afterHeaders.size() + f.pixelData.size());
    Put16(out, f.bfType);
    Put32(out, size);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, offBits);
    Put32(out, f.biSize);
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

}  // namespace bmpfx::testing
