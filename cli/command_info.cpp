// info: the two header records of a BMP file and the reader's verdict.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "bitmap/bitmap.h"
#include "bmp/format.h"
#include "bmp/header_inspection.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/input_file.h"
#include "cli/system_error.h"
#include "cli/usage.h"

namespace bmpfx::cli {

int RunInfo(std::span<char* const> words) {
    std::string problem;
    const auto args = ParseArguments(words, {}, problem);
    if (!args) return UsageError("info", problem);
    if (args->help) {
        PrintHelp("info");
        return kExitOk;
    }
    if (args->positional.size() != 1) return UsageError("info", "expected IN");
    const std::string& in = args->positional[0];
    const int fd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ReadError(in, SystemErrorText(errno));
    ::close(fd);

    const BitmapFileHeader file = ReadBitmapFileHeader(in.c_str());
    const BitmapInfoHeader info = ReadBitmapInfoHeader(in.c_str());
    std::printf("bfType: %u\n", static_cast<unsigned>(file.bfType));
    std::printf("bfSize: %u\n", static_cast<unsigned>(file.bfSize));
    std::printf("bfReserved1: %u\n", static_cast<unsigned>(file.bfReserved1));
    std::printf("bfReserved2: %u\n", static_cast<unsigned>(file.bfReserved2));
    std::printf("bfOffBits: %u\n", static_cast<unsigned>(file.bfOffBits));
    std::printf("biSize: %u\n", static_cast<unsigned>(info.biSize));
    std::printf("biWidth: %d\n", static_cast<int>(info.biWidth));
    std::printf("biHeight: %d\n", static_cast<int>(info.biHeight));
    std::printf("biPlanes: %u\n", static_cast<unsigned>(info.biPlanes));
    std::printf("biBitCount: %u\n", static_cast<unsigned>(info.biBitCount));
    std::printf("biCompression: %u\n", static_cast<unsigned>(info.biCompression));
    std::printf("biSizeImage: %u\n", static_cast<unsigned>(info.biSizeImage));
    std::printf("biXPelsPerMeter: %d\n", static_cast<int>(info.biXPelsPerMeter));
    std::printf("biYPelsPerMeter: %d\n", static_cast<int>(info.biYPelsPerMeter));
    std::printf("biClrUsed: %u\n", static_cast<unsigned>(info.biClrUsed));
    std::printf("biClrImportant: %u\n", static_cast<unsigned>(info.biClrImportant));

    Bitmap bitmap;
    if (const auto reason = ReadInputFile(in, bitmap)) {
        std::printf("readable: no (%s)\n", reason->c_str());
    } else {
        std::printf("readable: yes (%d x %d, %d bits per pixel)\n", bitmap.Width(), bitmap.Height(),
                    bitmap.BitDepth());
    }
    return kExitOk;
}

}  // namespace bmpfx::cli
