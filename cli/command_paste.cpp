// paste: copy a bitmap, or a rectangle of it, into another.
#include <charconv>
#include <string>
#include <string_view>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bitmap/pixel_copy.h>

#include "commands.h"
#include "exit_codes.h"
#include "input_file.h"
#include "max_pixels_option.h"
#include "output_file.h"
#include "pipeline/numbers.h"
#include "usage.h"

namespace bmpfx::cli {
namespace {

// The leading '#' is optional, and exactly six hex digits must follow, with from_chars using up
// all six. The value packs red, green and blue from high byte to low, so the bytes go in lowest
// first with a fourth byte of 0. For example, "#ff8000" gives 0xff8000, which becomes 0x00, 0x80,
// 0xff, 0.
std::optional<BgraPixel> ParseHexColour(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + 6, value, 16);
    if (error != std::errc() || end != text.data() + 6) return std::nullopt;
    return BgraPixel{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value >> 16), 0};
}

}  // namespace

// RunCommand has already checked that there are exactly five operands, so indexes 0 to 4 are in
// range here.
int RunPaste(const Arguments& args) {
    const std::string& srcPath = args.operands[0];
    const std::string& dstPath = args.operands[1];
    const std::string& out = args.operands[2];
    const auto x = ParseInt(args.operands[3]);
    const auto y = ParseInt(args.operands[4]);
    if (!x || !y) {
        // When both X and Y fail, X's text is the one reported. IntOutOfRange gives a message only
        // for a number outside int's range, and any other text gets the general one.
        const std::string& bad = x ? args.operands[4] : args.operands[3];
        return UsageError("paste",
                          IntOutOfRange(bad).value_or("X and Y must be whole numbers, not " + bad));
    }

    // This stays empty without --transparent, which selects the plain copy further down.
    std::optional<BgraPixel> transparent;
    if (const std::string* colour = args.Value("--transparent")) {
        transparent = ParseHexColour(*colour);
        if (!transparent) {
            return UsageError("paste",
                              "--transparent needs a colour RRGGBB in hex, not " + *colour);
        }
    }
    std::optional<std::vector<int>> from;
    if (const std::string* box = args.Value("--from")) {
        from = ParseInts(*box, 4);
        if (!from) {
            return UsageError("paste",
                              IntsOutOfRange(*box).value_or(
                                  "--from needs four whole numbers LEFT,RIGHT,ROW_A,ROW_B, "
                                  "not " +
                                  *box));
        }
        // Only the order within each pair is checked here. The box is not compared with SRC's size
        // before the copy.
        if ((*from)[0] > (*from)[1] || (*from)[2] > (*from)[3]) {
            return UsageError("paste",
                              "--from " + *box + ": LEFT must not exceed RIGHT, nor ROW_A ROW_B");
        }
    }
    // Standard input can be read only once, so it cannot give both images.
    if (srcPath == "-" && dstPath == "-") {
        return UsageError("paste", "SRC and DST cannot both be standard input");
    }
    // The output is checked before either input is read, so a bad OUT fails without the cost of
    // decoding.
    if (const auto problem = OutputProblem(out)) return WriteError(out, *problem);

    const ReadOptions read = InputReadOptions(args);
    Bitmap source;
    if (const auto reason = ReadInputFile(srcPath, source, read))
        return ReadError(srcPath, *reason);
    Bitmap destination;
    if (const auto reason = ReadInputFile(dstPath, destination, read))
        return ReadError(dstPath, *reason);
    // Without --from the box is the whole source, given as inclusive bounds. A 640 x 480 SRC gives
    // {0, 639, 0, 479}.
    const std::vector<int> box =
        from.value_or(std::vector<int>{0, source.Width() - 1, 0, source.Height() - 1});
    if (transparent) {
        CopyPixelRangeTransparent(source, box[0], box[1], box[2], box[3], destination, *x, *y,
                                  *transparent);
    } else {
        CopyPixelRange(source, box[0], box[1], box[2], box[3], destination, *x, *y);
    }
    // WriteOutputFile calls the lambda with the path it writes to, and --sync is passed on to it.
    // A failure becomes a write error on OUT.
    if (const auto failure = WriteOutputFile(out, args.Has("--sync"), [&](const char* path) {
            return destination.WriteToFile(path);
        })) {
        return WriteError(out, *failure);
    }
    return kExitOk;
}

}  // namespace bmpfx::cli
