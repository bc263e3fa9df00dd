// Operation words and a BMP file, run as `bmpfx apply IN OUT WORD...` runs
// them: the file's bytes are written to a file in memory, read by the
// program's own input code, the words are parsed into a chain, the chain runs
// over the image and the result is written to a second file in memory.
//
// Each input runs three times, with the sizes at which the program leaves
// reading a file whole lowered so that a small file takes the paths of a large
// one: its rows decoded as they are needed (when its pixels can be so read),
// decoded as it is read, and read whole. The three must agree to the byte, on
// the image written or on why there is none, and what is written must read
// back at the size the chain gave.
//
// The input: one byte of settings, the words separated by spaces up to the
// first newline, then the bytes of the file.
//   bit 0     --allow-truncated
//   bits 1-3  the depth written: 0 as the program writes without --depth
//             (with no words, as convert does: the depth the file was
//             decoded to; with words, as apply does: 24), else 1, 4, 8, 16,
//             24, 32 or 24
//   bit 4     two threads rather than one
// An empty line of words is convert's run: the file read and written.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bitmap/rescale.h>
#include <bmpfx/bitmap/warnings.h>
#include <bmpfx/bmp/wide_reader.h>
#include <bmpfx/canvas/flow.h>
#include <bmpfx/parallel/threads.h>
#include <bmpfx/pipeline/chain.h>

#include "fuzz_input.h"
#include "input_file.h"
#include "pipeline/numbers.h"

namespace {

using namespace bmpfx;

constexpr std::size_t kMaxWords = 8;
// Files declare at most this many pixels, and no stage may make more than
// kMaxWorkPixels, so that every input stays fast.
constexpr long long kMaxFilePixels = 64 * 64;
constexpr double kMaxWorkPixels = 1 << 16;
constexpr double kMaxWorkSide = 1 << 12;

// A file in memory with a name the program can open.
struct MemoryFile {
    int fd = -1;
    std::string path;

    explicit MemoryFile(const char* name) : fd(memfd_create(name, MFD_CLOEXEC)) {
        if (fd < 0) std::abort();
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    void Write(std::span<const std::uint8_t> bytes) const {
        if (ftruncate(fd, 0) != 0) std::abort();
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
    }
    std::vector<std::uint8_t> Read() const {
        struct stat status {};
        if (fstat(fd, &status) != 0) std::abort();
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
        return bytes;
    }
};

// The largest size the word could make of a width x height image, tracked
// through the chain; false when it could be too large to be quick.
bool StaysSmall(std::string_view word, double& width, double& height) {
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? "" : word.substr(equals + 1);
    if (name == "resize") {
        if (const auto factors = ParseDoubles(value, 2)) {
            width = std::trunc(width * std::fabs((*factors)[0]));
            height = std::trunc(height * std::fabs((*factors)[1]));
        }
    } else if (name == "rescale") {
        const std::size_t comma = value.find(',');
        const auto mode = ParseRescaleMode(value.substr(0, comma));
        const auto n =
            comma == std::string_view::npos ? std::nullopt : ParseInt(value.substr(comma + 1));
        if (mode && n) {
            const auto size =
                RescaledSize(static_cast<int>(width), static_cast<int>(height), *mode, *n);
            if (!size) return false;
            width = size->first;
            height = size->second;
        }
    } else if (name == "rotate" || name == "distort") {
        // No turn or distortion is larger than this square.
        width = height = 2 * (width + height) + 1;
    } else if (name == "turn") {
        std::swap(width, height);
    } else if (name == "crop") {
        if (const auto box = ParseInts(value, 4)) {
            width = std::fabs(static_cast<double>((*box)[2]));
            height = std::fabs(static_cast<double>((*box)[3]));
        }
    }
    return width <= kMaxWorkSide && height <= kMaxWorkSide && width * height <= kMaxWorkPixels;
}

// The words of the line, split at single spaces (so that "" can be one), or
// nothing when there are too many or they could make too large an image.
std::optional<std::vector<std::string>> Words(std::string_view line, double width, double height) {
    std::vector<std::string> words;
    if (line.empty()) return words;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = line.find(' ', start);
        words.emplace_back(line.substr(start, space - start));
        if (words.size() > kMaxWords || !StaysSmall(words.back(), width, height))
            return std::nullopt;
        if (space == std::string_view::npos) return words;
        start = space + 1;
    }
}

struct Settings {
    bool allowTruncated = false;
    int depth = 0;  // 0: as the program writes without --depth
};

// What one run gave: the file written, or why there is none.
struct Outcome {
    std::string problem;
    std::vector<std::uint8_t> written;
    bool operator==(const Outcome&) const = default;
};

Outcome Run(std::span<const std::string> words, const Settings& settings,
            const cli::InputThresholds& thresholds, const MemoryFile& in, const MemoryFile& out) {
    // paste= reads the input itself, as the program reads a file given by name.
    ReadOptions read;
    read.allowTruncated = settings.allowTruncated;
    ChainOptions options;
    options.allowTruncated = settings.allowTruncated;
    options.readImage = [&](const std::string&, Bitmap& bitmap) -> std::optional<std::string> {
        if (auto reason = cli::ReadInputFile(in.path, bitmap, read, nullptr, thresholds))
            return "cannot read: " + *reason;
        return std::nullopt;
    };
    std::string problem;
    const auto chain = Chain::Parse(words, options, problem);
    if (!chain) return {"usage: " + problem, {}};

    cli::InputImage image;
    if (auto reason = cli::ReadInputImage(in.path, read, image, thresholds))
        return {"cannot read: " + *reason, {}};
    Flow flow = image.rows ? Flow::FromFile(std::move(image.rows))
                           : Flow::FromBitmap(std::move(image.bitmap));
    // noise and noise-dither draw the same numbers on every path.
    std::srand(1);
    if (auto failure = chain->Run(flow)) {
        return {
            "stage " + std::to_string(static_cast<int>(failure->kind)) + ": " + failure->message,
            {}};
    }
    const int width = flow.Width();
    const int height = flow.Height();
    std::string readFailure;
    // Only convert, which runs no stage, writes at the depth the file was
    // decoded to; apply writes at 24 bits unless told.
    const bool saved =
        settings.depth == 0 && words.empty()
            ? flow.SaveAsLoadedAndRelease(out.path.c_str(), &readFailure)
            : flow.SaveAndRelease(out.path.c_str(), settings.depth == 0 ? 24 : settings.depth,
                                  &readFailure);
    // The file in memory neither shrinks nor fails, and there is room to write.
    if (!saved || !readFailure.empty()) std::abort();
    Outcome outcome{"", out.Read()};
    Bitmap again;
    const BmpReadReport report = ReadBmp(outcome.written, again);
    if (report.result != ReadResult::kOk || report.Damaged() || again.Width() != width ||
        again.Height() != height) {
        std::abort();
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bmpfx::DisableWarnings();
    static const MemoryFile in("apply_fuzzer_in");
    static const MemoryFile out("apply_fuzzer_out");
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = text.find('\n', 1);
    if (newline == std::string_view::npos) return 0;
    const std::span<const std::uint8_t> file(data + newline + 1, size - newline - 1);
    const auto [width, height] = fuzz::WideDeclaredSides(file.data(), file.size());
    if (width * height > kMaxFilePixels) return 0;
    const auto words = Words(text.substr(1, newline - 1), static_cast<double>(std::max(width, 1LL)),
                             static_cast<double>(std::max(height, 1LL)));
    if (!words) return 0;

    static constexpr std::array<int, 8> kDepths{0, 1, 4, 8, 16, 24, 32, 24};
    Settings settings;
    settings.allowTruncated = (data[0] & 1) != 0;
    settings.depth = kDepths[(data[0] >> 1) & 7];
    SetThreadCount((data[0] & 16) != 0 ? 2 : 1);
    in.Write(file);

    // Rows wherever the file's can be read so, else decoded as read; decoded
    // as read; and the program's own sizes, at which a small file is read whole.
    cli::InputThresholds rows;
    rows.rowImagePixels = 0;
    rows.streamedFromBytes = 0;
    cli::InputThresholds streamed;
    streamed.rowImagePixels = std::numeric_limits<std::int64_t>::max();
    streamed.streamedFromBytes = 0;
    const Outcome fromRows = Run(*words, settings, rows, in, out);
    const Outcome fromStream = Run(*words, settings, streamed, in, out);
    const Outcome whole = Run(*words, settings, {}, in, out);
    if (!(fromRows == whole) || !(fromStream == whole)) {
        std::fprintf(stderr,
                     "rows: %s (%zu bytes)\nstreamed: %s (%zu bytes)\nwhole: %s (%zu bytes)\n",
                     fromRows.problem.c_str(), fromRows.written.size(), fromStream.problem.c_str(),
                     fromStream.written.size(), whole.problem.c_str(), whole.written.size());
        std::abort();
    }
    return 0;
}
