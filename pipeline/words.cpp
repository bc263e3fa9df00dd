// The operation words: each word's value checked and turned into its stage.
#include <algorithm>
#include <array>
#include <string>

#include <bmpfx/effects/filters.h>
#include <bmpfx/effects/geometry.h>
#include <bmpfx/effects/quantize.h>
#include <bmpfx/effects/tone.h>
#include <bmpfx/pipeline/chain.h>

#include "pipeline/nearest_name.h"
#include "pipeline/numbers.h"

namespace bmpfx {
namespace {

// Builds the stage of one word from its value, or sets the problem.
using Maker = std::optional<Stage> (*)(std::string_view argument, const ChainOptions&,
                                       std::string& problem);

// Pairs a word's description with the function that builds its stage. kWords holds one of these
// per operation.
struct WordMaker {
    OperationWord word;
    Maker make;
};

// Operation names, the values that are named (nearest, red...) and modes are
// matched without regard to letter case; file names keep theirs.
char Lower(char c) {
    // Folds ASCII letters only and ignores the locale; it can be passed to std::transform over a
    // std::string, and other bytes pass unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lengths are compared first, then each byte after case folding: "BLUR" matches "blur", and
// "blur3" does not.
bool SameWord(std::string_view given, std::string_view known) {
    return given.size() == known.size() &&
           std::equal(given.begin(), given.end(), known.begin(),
                      [](char a, char b) { return Lower(a) == Lower(b); });
}

// Lets a maker set the message and return failure in one statement.
std::optional<Stage> Fail(std::string& problem, std::string text) {
    problem = std::move(text);
    return std::nullopt;
}

// A stage whose value is one double.
template <Stage (*Make)(double)>
std::optional<Stage> DoubleWord(std::string_view argument, const ChainOptions&,
                                std::string& problem) {
    const auto value = ParseDouble(argument);
    if (!value) {
        // An overflowing word such as 1e999 gets the range message. Anything else, "inf" included,
        // gets "not a number".
        return Fail(problem,
                    DoubleOutOfRange(argument).value_or("not a number: " + std::string(argument)));
    }
    return Make(*value);
}

// A stage without a value.
template <Stage (*Make)()>
std::optional<Stage> PlainWord(std::string_view, const ChainOptions&, std::string&) {
    // The value is ignored, because ParseStage has already refused a value for words with an empty
    // placeholder.
    return Make();
}

std::optional<Stage> NoiseWord(std::string_view argument, const ChainOptions&,
                               std::string& problem) {
    const auto amount = ParseDouble(argument);
    // Negative, unparsable and non-finite amounts share one message, and zero is allowed.
    if (!amount || *amount < 0) {
        return Fail(problem,
                    "the amount must be a number of 0 or more, not " + std::string(argument));
    }
    return stages::Noise(*amount);
}

// A quantizer: bits per channel, 1 to 8.
template <Stage (*Make)(int)>
std::optional<Stage> BitsWord(std::string_view argument, const ChainOptions&,
                              std::string& problem) {
    const auto bits = ParseInt(argument);
    // The bounds are inclusive: 1 and 8 pass, 0 and 9 fail.
    if (!bits || *bits < 1 || *bits > 8) {
        return Fail(problem, "bits per channel must be 1 to 8, not " + std::string(argument));
    }
    return Make(*bits);
}

// A convolution: the kernel type, 2 to 5. The toolkit leaves the image as it
// is below 2 and uses the last kernel above 5; a word asks for one of the four.
template <Stage (*Make)(int)>
std::optional<Stage> KernelWord(std::string_view argument, const ChainOptions&,
                                std::string& problem) {
    const auto kernel = ParseInt(argument);
    if (!kernel || *kernel < 2 || *kernel > 5) {
        return Fail(problem, "the kernel must be 2, 3, 4 or 5, not " + std::string(argument));
    }
    return Make(*kernel);
}

std::optional<Stage> DistortWord(std::string_view argument, const ChainOptions&,
                                 std::string& problem) {
    const auto mode = ParseInt(argument);
    if (!mode || *mode < 0 || *mode > 2) {
        return Fail(problem, "distortion mode must be 0, 1 or 2, not " + std::string(argument));
    }
    return stages::Distort(*mode);
}

std::optional<Stage> SampleWord(std::string_view argument, const ChainOptions&,
                                std::string& problem) {
    std::optional<int> mode;
    // Names are tried first, and a word that matches none of them is read as a number.
    if (SameWord(argument, "nearest"))
        mode = Nearest;
    else if (SameWord(argument, "bilinear"))
        mode = Bilinear;
    else if (SameWord(argument, "gaussian"))
        mode = Gaussian;
    else
        mode = ParseInt(argument);
    // Named and numbered modes meet the same Nearest-to-Gaussian bound, so a number outside it is
    // refused.
    if (!mode || *mode < Nearest || *mode > Gaussian) {
        return Fail(problem,
                    "the sampling mode must be nearest, bilinear, gaussian, 0, 1 or 2, not " +
                        std::string(argument));
    }
    return stages::Sample(*mode);
}

std::optional<Stage> IsolateWord(std::string_view argument, const ChainOptions&,
                                 std::string& problem) {
    static constexpr std::array<std::string_view, 4> kNames{"red", "green", "blue", "alpha"};
    std::optional<int> channel;
    // A name's index in kNames is its channel number: red 0, green 1, blue 2, alpha 3. The names
    // are distinct, so at most one matches.
    for (int i = 0; i < 4; ++i) {
        if (SameWord(argument, kNames[i])) channel = i;
    }
    // A number is tried only when no name matched, so "2" and "blue" give the same channel.
    if (!channel) channel = ParseInt(argument);
    if (!channel || *channel < 0 || *channel > 3) {
        return Fail(problem, "the channel must be red, green, blue, alpha or 0 to 3, not " +
                                 std::string(argument));
    }
    return stages::Isolate(*channel);
}

std::optional<Stage> MosaicWord(std::string_view argument, const ChainOptions&,
                                std::string& problem) {
    const auto size = ParseInt(argument);
    if (!size || *size < 1) {
        return Fail(problem,
                    "cell size must be a whole number of at least 1, not " + std::string(argument));
    }
    return stages::Mosaic(*size);
}

std::optional<Stage> ResizeWord(std::string_view argument, const ChainOptions&,
                                std::string& problem) {
    // Exactly two fields are needed. "2,3,4" fails on count and gets the SX,SY message, while
    // "1e999,2" gets the range one.
    const auto factors = ParseDoubles(argument, 2);
    if (!factors) {
        return Fail(problem, DoublesOutOfRange(argument).value_or(
                                 "resize needs two numbers SX,SY, not " + std::string(argument)));
    }
    return stages::Resize((*factors)[0], (*factors)[1]);
}

std::optional<Stage> RotateWord(std::string_view argument, const ChainOptions&,
                                std::string& problem) {
    // Any finite angle is accepted, negative or beyond 360. The range message covers only overflow
    // such as 1e999.
    const auto degrees = ParseDouble(argument);
    if (!degrees) {
        return Fail(problem,
                    DoubleOutOfRange(argument).value_or("not an angle: " + std::string(argument)));
    }
    return stages::Rotate(*degrees);
}

std::optional<Stage> TurnWord(std::string_view argument, const ChainOptions&,
                              std::string& problem) {
    const auto degrees = ParseInt(argument);
    // Only the three exact quarter turns pass; 0, 360 and -90 are refused, and other angles belong
    // to rotate.
    if (!degrees || (*degrees != 90 && *degrees != 180 && *degrees != 270)) {
        return Fail(problem, "the turn must be 90, 180 or 270 degrees (clockwise), not " +
                                 std::string(argument));
    }
    return stages::Turn(*degrees);
}

std::optional<Stage> CropWord(std::string_view argument, const ChainOptions&,
                              std::string& problem) {
    // Four fields in X,Y,W,H order, passed on in that order.
    const auto box = ParseInts(argument, 4);
    if (!box) {
        return Fail(problem,
                    IntsOutOfRange(argument).value_or(
                        "crop needs four whole numbers X,Y,W,H, not " + std::string(argument)));
    }
    return stages::Crop((*box)[0], (*box)[1], (*box)[2], (*box)[3]);
}

std::optional<Stage> RescaleWord(std::string_view argument, const ChainOptions&,
                                 std::string& problem) {
    // The mode is the text before the first comma and N is everything after it. So "w,640" gives W
    // and 640, while "w,6,4" fails because "6,4" is not an int.
    const std::size_t comma = argument.find(',');
    const std::string_view mode = argument.substr(0, comma);
    // Without a comma there is no N, so "w" alone fails.
    const auto n =
        comma == std::string_view::npos ? std::nullopt : ParseInt(argument.substr(comma + 1));
    if (!ParseRescaleMode(mode) || !n || *n < 1) {
        return Fail(problem,
                    "rescale needs MODE,N with MODE P, W, H or F and N of 1 or more, not " +
                        std::string(argument));
    }
    // The mode is parsed again because the check above kept only whether it succeeded; it comes
    // back upper-cased.
    return stages::Rescale(*ParseRescaleMode(mode), *n);
}

std::optional<Stage> PasteWord(std::string_view argument, const ChainOptions& options,
                               std::string& problem) {
    // SRC may hold commas of its own: X and Y are the last two fields.
    const std::size_t second = argument.rfind(',');
    // first is the comma before the last one. Example: "logo,a.bmp,10,20" gives SRC "logo,a.bmp",
    // X "10" and Y "20". A leading comma at position 0 leaves no room for SRC.
    const std::size_t first = second == std::string_view::npos || second == 0
                                  ? std::string_view::npos
                                  : argument.rfind(',', second - 1);
    // Missing commas, or an empty SRC as in ",10,20", end here.
    if (first == std::string_view::npos || first == 0) {
        return Fail(problem, "paste needs SRC,X,Y, not " + std::string(argument));
    }
    // X lies between the two commas and Y after the last one. An empty field, as in "a.bmp,,5",
    // fails ParseInt.
    const auto x = ParseInt(argument.substr(first + 1, second - first - 1));
    const auto y = ParseInt(argument.substr(second + 1));
    if (!x || !y) {
        // The text from first + 1 holds exactly X,Y, so the range check looks at only those two
        // fields.
        return Fail(problem,
                    IntsOutOfRange(argument.substr(first + 1))
                        .value_or("X and Y must be whole numbers in " + std::string(argument)));
    }
    // A reader given in the options is used as is. Otherwise the default reads the file with the
    // truncation setting, captured by value now.
    stages::ImageReader read = options.readImage;
    if (!read) {
        read = [allowTruncated = options.allowTruncated](const std::string& path, Bitmap& bitmap) {
            return ReadImageFile(path, bitmap, allowTruncated);
        };
    }
    // The stage receives the path and the reader; the file itself is not read in this function.
    return stages::Paste(std::string(argument.substr(0, first)), *x, *y, std::move(read));
}

// Short names for the families used in the table rows.
constexpr StageFamily kGeometry = StageFamily::kGeometry;
constexpr StageFamily kTone = StageFamily::kTone;
constexpr StageFamily kQuantize = StageFamily::kQuantize;
constexpr StageFamily kFilters = StageFamily::kFilters;

// Each row is {name, value placeholder, description, family} plus its maker. An empty placeholder
// marks a word without a value, which ParseStage enforces. The order here is the order
// OperationWords lists, and the 25 must equal the number of rows.
constexpr std::array<WordMaker, 25> kWords{{
    {{"sample", "M",
      "sampling of the next geometric operation: nearest\n"
      "(the default), bilinear, gaussian or 0 to 2; each\n"
      "distort, resize, rotate, turn, flip, flop, trim,\n"
      "crop and mosaic makes a new image, which\n"
      "samples nearest again",
      kGeometry},
     SampleWord},
    {{"distort", "MODE", "0 sine wave, 1 polar into a square, 2 polar into\nthe same size",
      kGeometry},
     DistortWord},
    {{"resize", "SX,SY", "scale by SX horizontally and SY vertically", kGeometry}, ResizeWord},
    {{"rescale", "MODE,N", "as the rescale command: bilinear, MODE P, W, H\nor F, N of 1 or more",
      kGeometry},
     RescaleWord},
    {{"rotate", "DEG",
      "turn by DEG degrees (counter-clockwise) and trim;\n"
      "it samples, taking a degree as 3.141592 / 180\n"
      "radians, so a quarter turn gains an edge: for\n"
      "exact turns use turn",
      kGeometry},
     RotateWord},
    {{"turn", "DEG", "turn exactly by 90, 180 or 270 degrees clockwise", kGeometry}, TurnWord},
    {{"flip", "", "mirror top to bottom", kGeometry}, PlainWord<stages::Flip>},
    {{"flop", "", "mirror left to right", kGeometry}, PlainWord<stages::Flop>},
    {{"trim", "",
      "cut away opaque white borders; a 24-bit file has\n"
      "alpha 0, so its white is not opaque and trim keeps it",
      kGeometry},
     PlainWord<stages::Trim>},
    {{"crop", "X,Y,W,H", "keep the W x H rectangle at (X, Y)", kGeometry}, CropWord},
    {{"paste", "SRC,X,Y", "copy the image in file SRC in, its top-left corner\nat (X, Y)",
      kGeometry},
     PasteWord},
    {{"brightness", "F", "scale every channel by F", kTone}, DoubleWord<stages::Brightness>},
    {{"contrast", "A",
      "blend with grey 123 (alpha 255): 0 grey, 1 unchanged,\nabove 1 more contrast", kTone},
     DoubleWord<stages::Contrast>},
    {{"saturation", "A", "blend with the pixel's grey: 0 grey, 1 unchanged", kTone},
     DoubleWord<stages::Saturation>},
    {{"negate", "", "each colour channel becomes 255 minus itself; alpha\nis kept", kTone},
     PlainWord<stages::Negate>},
    {{"isolate", "C", "keep one channel: red, green, blue, alpha (or 0 to 3)", kTone}, IsolateWord},
    {{"noise", "AMOUNT", "add random colour noise scaled by AMOUNT (0 or more)", kTone}, NoiseWord},
    {{"posterize", "N", "reduce red, green and blue to N bits (1 to 8)", kQuantize},
     BitsWord<stages::Posterize>},
    {{"noise-dither", "N", "mix with noise, then reduce to N bits", kQuantize},
     BitsWord<stages::NoiseDither>},
    {{"ordered-dither", "N", "reduce to N bits with a 4 x 4 threshold matrix", kQuantize},
     BitsWord<stages::OrderedDither>},
    {{"floyd-steinberg", "N", "reduce to N bits with error diffusion", kQuantize},
     BitsWord<stages::FloydSteinberg>},
    {{"blur", "K", "blur with kernel K: 2 box, 3 gauss 3 x 3, 4 centre\n4 x 4, 5 binomial 5 x 5",
      kFilters},
     KernelWord<stages::Blur>},
    {{"sharpen", "K", "sharpen against the blur with kernel K (2 to 5)", kFilters},
     KernelWord<stages::Sharpen>},
    {{"edges", "", "Laplacian edge detection", kFilters}, PlainWord<stages::Edges>},
    {{"mosaic", "A", "diamond cells of size A (1 or more) showing single\nchannels", kFilters},
     MosaicWord},
}};

// Copies the OperationWord out of each row, so OperationWords can hand out a contiguous span
// without the makers. It runs at compile time.
constexpr std::array<OperationWord, kWords.size()> TableOfWords() {
    std::array<OperationWord, kWords.size()> words{};
    for (std::size_t i = 0; i < kWords.size(); ++i)
        words[i] = kWords[i].word;
    return words;
}

constexpr std::array<OperationWord, kWords.size()> kTable = TableOfWords();

// "unknown operation: blurr (did you mean blur?)" when a name is close, in
// whatever case it was given.
std::string UnknownOperation(std::string_view name) {
    std::vector<std::string_view> names;
    for (const WordMaker& entry : kWords)
        names.push_back(entry.word.name);
    // The known names are lower-case and the edit distance compares exactly, so "BLURR" is folded
    // to "blurr" and still finds blur. The message repeats the name as given.
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return "unknown operation: " + std::string(name) + DidYouMean(lower, names);
}

}  // namespace

// The table is built at compile time and lives for the whole program, so the span never dangles.
std::span<const OperationWord> OperationWords() {
    return kTable;
}

std::optional<Stage> ParseStage(std::string_view word, const ChainOptions& options,
                                std::string& problem) {
    // Caught before splitting, so an empty word gets its own message rather than an
    // unknown-operation one.
    if (word.empty()) {
        problem = "an operation is empty (\"\"); give a name such as blur=3";
        return std::nullopt;
    }
    // Only the first '=' separates. The value may itself contain '=' characters, and they reach
    // the maker unchanged.
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    for (const WordMaker& entry : kWords) {
        const OperationWord& op = entry.word;
        // Names compare case-insensitively, so "Blur=3" finds blur.
        if (!SameWord(name, op.name)) continue;
        const bool hasArgument = equals != std::string_view::npos;
        // Three shape checks run before the maker. "flip=" ends here as taking no value, and
        // "blur" without '=' ends at the next check as needing one.
        if (op.argument.empty() && hasArgument) {
            problem = std::string(name) + " takes no value";
            return std::nullopt;
        }
        if (!op.argument.empty() && !hasArgument) {
            problem = std::string(name) + " needs a value: " + std::string(name) + "=" +
                      std::string(op.argument);
            return std::nullopt;
        }
        // A '=' with nothing after it, such as "blur=", is reported here, so the makers of valued
        // words never see an empty value.
        if (hasArgument && equals + 1 == word.size()) {
            problem = std::string(name) + " has an empty value: " + std::string(name) + "=" +
                      std::string(op.argument);
            return std::nullopt;
        }
        auto stage = entry.make(hasArgument ? word.substr(equals + 1) : std::string_view(), options,
                                problem);
        if (!stage) {
            // The maker's message is prefixed with the whole word, for example "blur=9: the kernel
            // must be 2, 3, 4 or 5, not 9".
            problem = std::string(word) + ": " + problem;
            return std::nullopt;
        }
        // The stage keeps the word exactly as typed, case and value included.
        stage->word = std::string(word);
        return stage;
    }
    // Reached only when no row matched. A word starting with '=' has an empty name and gets its
    // own message instead of a suggestion.
    problem = name.empty() ? "an operation has no name before its = sign: " + std::string(word)
                           : UnknownOperation(name);
    return std::nullopt;
}

}  // namespace bmpfx
