/*
 * Turns an output name that ends in another image format's extension into a refusal message, and
 * runs an output write whose producer also reads the input, reporting whichever side failed and
 * giving the exit code. A read failure is checked before the write failure.
 */
#include "output_file.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "exit_codes.h"
#include "usage.h"

namespace bmpfx::cli {

std::optional<std::string> OtherFormatOutput(const std::string& out) {
    static constexpr std::pair<std::string_view, std::string_view> kExtensions[] = {
        {".png", "PNG"},  {".jpg", "JPEG"},  {".jpeg", "JPEG"}, {".gif", "GIF"},
        {".tif", "TIFF"}, {".tiff", "TIFF"}, {".webp", "WebP"},
    };
    // The name is lowered only for the comparison, so "Out.PNG" matches ".png" while the message
    // still shows the name as the user gave it.
    std::string lower = out;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    for (const auto& [extension, format] : kExtensions) {
        if (lower.ends_with(extension)) {
            return out + " names a " + std::string(format) +
                   " file, but bmpfx writes only BMP files: give it a .bmp name";
        }
    }
    return std::nullopt;
}

int WriteOutputReading(
    const std::string& in, const std::string& out, bool sync,
    const std::function<bool(const char* path, std::string& readFailure)>& produce) {
    std::string readFailure;
    const auto failure =
        WriteOutputFile(out, sync, [&](const char* path) { return produce(path, readFailure); });
    // readFailure is checked first, so a read that broke part-way is reported against IN even when
    // the write reported a failure of its own.
    if (!readFailure.empty()) return ReadError(in, readFailure);
    if (failure) return WriteError(out, *failure);
    return kExitOk;
}

}  // namespace bmpfx::cli
