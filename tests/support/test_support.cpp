/*
 * These are shared test helpers. They provide readable gtest printing for both pixel layouts, a
 * self-deleting temporary directory and whole-file byte reads and writes. BuildBmp assembles BMP
 * bytes from raw header fields in little-endian order. RunProgram spawns a program with standard
 * input from /dev/null and standard output and error sent to files in a private temporary
 * directory. The files are read back after the child exits.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

// This is passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace bmpfx {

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

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bmpfx-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside the string's own buffer, so path_ takes the
    // created name. Failure throws rather than leaving an empty path.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ignored);
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields empty bytes.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string SourcePath(const std::string& relative) {
    return std::string(BMPFX_SOURCE_DIR) + "/" + relative;
}

void Put16(Bytes& out, std::uint32_t value) {
    // Writes the low byte first, so 0x1234 becomes 34 12.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value) {
    // Writes the low half first, so 0x11223344 becomes 44 33 22 11.
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

Bytes BuildBmp(const BmpFields& f) {
    Bytes out;
    // 54 is the 14-byte file header plus the 40-byte info header written below. With 8 bytes after
    // the headers and 24 pixel bytes, offBits is 62 and size is 86. A negative bfOffBits or a zero
    // bfSize selects these derived values; otherwise the given value is written, however
    // inconsistent.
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
    // Negative widths and heights are written as their two's-complement bit patterns.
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

ProgramResult RunProgram(const std::vector<std::string>& argv) {
    TempDir capture;
    const std::string outPath = capture.File("stdout");
    const std::string errPath = capture.File("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Child descriptors 0, 1 and 2 are replaced before exec.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    ProgramResult result;
    // args[0] is used as a path without a PATH search. If spawning fails, exitCode keeps its
    // default and both outputs read back empty.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        // Retries until waitpid succeeds.
        while (waitpid(pid, &status, 0) < 0) {
        }
        // A child killed by a signal reports 128 plus the signal number, so SIGKILL's 9 becomes
        // 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    const Bytes out = ReadFileBytes(outPath);
    const Bytes err = ReadFileBytes(errPath);
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

ProgramResult RunBmpfx(const std::vector<std::string>& args) {
    std::vector<std::string> argv{BMPFX_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

ProgramResult RunBmpfxShell(const std::string& line) {
    // pipefail makes a failure anywhere in the pipeline show in the exit code. The script can
    // refer to the CLI as $BMPFX.
    return RunProgram({"/bin/bash", "-c", "set -o pipefail; BMPFX='" BMPFX_CLI_PATH "'; " + line});
}

}  // namespace bmpfx::testing
