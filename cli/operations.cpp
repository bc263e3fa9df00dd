#include "cli/operations.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "bitmap/truncate.h"
#include "cli/exit_codes.h"
#include "cli/numbers.h"

namespace bmpfx::cli {
namespace {

using Run = std::function<std::optional<StepFailure>(Canvas&)>;

// Builds the run of one operation from its argument, or sets the problem.
using Maker = Run (*)(std::string_view argument, std::string& problem);

struct OperationInfo {
    std::string_view name;
    std::string_view argument;  // empty for an operation without one
    std::string_view help;
    Maker make;
};

// Sizes the program will build; far beyond them memory runs out first.
constexpr long long kMaxCanvasPixels = 1LL << 28;

Run Fail(std::string& problem, std::string text) {
    problem = std::move(text);
    return nullptr;
}

template <typename F>
Run InPlace(F f) {
    return [f](Canvas& canvas) -> std::optional<StepFailure> {
        f(canvas);
        return std::nullopt;
    };
}

std::optional<StepFailure> NothingLeft(std::string_view name) {
    return StepFailure{
        kExitFileError,
        std::string(name) +
            ": the result is entirely opaque white, which trimming cuts away completely"};
}

// An operation whose argument is one double handed to a canvas operation.
template <void (Canvas::*Operation)(double)>
Run DoubleOperation(std::string_view argument, std::string& problem) {
    const auto value = ParseDouble(argument);
    if (!value) return Fail(problem, "not a number: " + std::string(argument));
    return InPlace([v = *value](Canvas& c) { (c.*Operation)(v); });
}

// A quantizer: bits per channel, 1 to 8.
template <void (Canvas::*Operation)(int)>
Run BitsOperation(std::string_view argument, std::string& problem) {
    const auto bits = ParseInt(argument);
    if (!bits || *bits < 1 || *bits > 8) {
        return Fail(problem, "bits per channel must be 1 to 8, not " + std::string(argument));
    }
    return InPlace([n = *bits](Canvas& c) { (c.*Operation)(n); });
}

// A convolution: the kernel type, any integer (below 2 leaves the image as it is).
template <void (Canvas::*Operation)(int)>
Run KernelOperation(std::string_view argument, std::string& problem) {
    const auto kernel = ParseInt(argument);
    if (!kernel) return Fail(problem, "not a kernel type: " + std::string(argument));
    return InPlace([k = *kernel](Canvas& c) { (c.*Operation)(k); });
}

Run MakeDistort(std::string_view argument, std::string& problem) {
    const auto mode = ParseInt(argument);
    if (!mode || *mode < 0 || *mode > 2) {
        return Fail(problem, "distortion mode must be 0, 1 or 2, not " + std::string(argument));
    }
    return [m = *mode](Canvas& c) -> std::optional<StepFailure> {
        const long long side = 2LL * c.height + 1;
        if (m == 1 && side * side > kMaxCanvasPixels) {
            return StepFailure{kExitFileError, "distort=1: the image is too tall"};
        }
        c = *c.Distort(m);
        return std::nullopt;
    };
}

Run MakeSample(std::string_view argument, std::string& problem) {
    std::optional<int> mode;
    if (argument == "nearest")
        mode = Nearest;
    else if (argument == "bilinear")
        mode = Bilinear;
    else if (argument == "gaussian")
        mode = Gaussian;
    else
        mode = ParseInt(argument);
    if (!mode) {
        return Fail(problem, "sampling mode must be nearest, bilinear, gaussian or a number, not " +
                                 std::string(argument));
    }
    return InPlace([m = *mode](Canvas& c) { c.SetSampleMode(m); });
}

Run MakeIsolate(std::string_view argument, std::string& problem) {
    static constexpr std::array<std::string_view, 4> kNames{"red", "green", "blue", "alpha"};
    std::optional<int> channel;
    for (int i = 0; i < 4; ++i) {
        if (argument == kNames[i]) channel = i;
    }
    if (!channel) channel = ParseInt(argument);
    if (!channel) return Fail(problem, "not a channel: " + std::string(argument));
    return InPlace([ch = *channel](Canvas& c) { c.IsolateChannel(ch); });
}

Run MakeEdges(std::string_view, std::string&) {
    return InPlace([](Canvas& c) { c.DetectEdges(); });
}

Run MakeMosaic(std::string_view argument, std::string& problem) {
    const auto size = ParseInt(argument);
    if (!size || *size < 1) {
        return Fail(problem,
                    "cell size must be a whole number of at least 1, not " + std::string(argument));
    }
    return [a = *size](Canvas& c) -> std::optional<StepFailure> {
        c = c.ChannelMosaic(a);
        return std::nullopt;
    };
}

Run MakeResize(std::string_view argument, std::string& problem) {
    const auto factors = ParseDoubles(argument, 2);
    if (!factors)
        return Fail(problem, "resize needs two numbers SX,SY, not " + std::string(argument));
    const double sx = (*factors)[0];
    const double sy = (*factors)[1];
    return [sx, sy](Canvas& c) -> std::optional<StepFailure> {
        // The same products the operation computes for its size.
        const long long w = TruncateToInt(c.width * sx);
        const long long h = TruncateToInt(c.height * sy);
        if (w < 1 || h < 1 || w * h > kMaxCanvasPixels) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "resize=%g,%g: a %d x %d image would become %lld x %lld pixels", sx, sy,
                          c.width, c.height, w, h);
            return StepFailure{kExitUsage, text};
        }
        c = c.Resize(sx, sy);
        return std::nullopt;
    };
}

Run MakeRotate(std::string_view argument, std::string& problem) {
    const auto degrees = ParseDouble(argument);
    if (!degrees) return Fail(problem, "not an angle: " + std::string(argument));
    return [d = *degrees](Canvas& c) -> std::optional<StepFailure> {
        // The turned image is drawn into a square with the diagonal as its half side.
        const long long r =
            static_cast<long long>(std::sqrt(std::pow(c.height, 2.0) + std::pow(c.width, 2.0)));
        if ((2 * r + 1) * (2 * r + 1) > kMaxCanvasPixels) {
            return StepFailure{kExitFileError, "rotate: the image is too large to turn"};
        }
        Canvas turned = c.RotateUntrimmed(d);
        if (!turned.HasContent()) return NothingLeft("rotate");
        c = turned.Trim();
        return std::nullopt;
    };
}

Run MakeTrim(std::string_view, std::string&) {
    return [](Canvas& c) -> std::optional<StepFailure> {
        if (!c.HasContent()) return NothingLeft("trim");
        c = c.Trim();
        return std::nullopt;
    };
}

Run MakeCrop(std::string_view argument, std::string& problem) {
    const auto box = ParseInts(argument, 4);
    if (!box)
        return Fail(problem, "crop needs four whole numbers X,Y,W,H, not " + std::string(argument));
    const long long x = (*box)[0], y = (*box)[1], w = (*box)[2], h = (*box)[3];
    return [x, y, w, h](Canvas& c) -> std::optional<StepFailure> {
        if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > c.width || y + h > c.height) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "crop=%lld,%lld,%lld,%lld reaches outside the %d x %d image", x, y, w, h,
                          c.width, c.height);
            return StepFailure{kExitUsage, text};
        }
        c = c.Crop(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                   static_cast<int>(h));
        return std::nullopt;
    };
}

constexpr std::array<OperationInfo, 19> kOperations{{
    {"noise", "AMOUNT", "add random colour noise scaled by AMOUNT",
     DoubleOperation<&Canvas::AddNoise>},
    {"distort", "MODE", "0 sine wave, 1 polar into a square, 2 polar into the same size",
     MakeDistort},
    {"sample", "M", "sampling of later geometric operations: nearest, bilinear, gaussian",
     MakeSample},
    {"brightness", "F", "scale every channel by F", DoubleOperation<&Canvas::AdjustBrightness>},
    {"contrast", "A", "blend with mid grey: 0 grey, 1 unchanged, above 1 more contrast",
     DoubleOperation<&Canvas::AdjustContrast>},
    {"saturation", "A", "blend with the pixel's grey: 0 grey, 1 unchanged",
     DoubleOperation<&Canvas::AdjustSaturation>},
    {"isolate", "C", "keep one channel: red, green, blue, alpha (or 0 to 3)", MakeIsolate},
    {"posterize", "N", "reduce red, green and blue to N bits (1 to 8)",
     BitsOperation<&Canvas::Posterize>},
    {"noise-dither", "N", "mix with noise, then reduce to N bits",
     BitsOperation<&Canvas::NoiseDither>},
    {"ordered-dither", "N", "reduce to N bits with a 4 x 4 threshold matrix",
     BitsOperation<&Canvas::OrderedDither>},
    {"floyd-steinberg", "N", "reduce to N bits with error diffusion",
     BitsOperation<&Canvas::FloydSteinbergDither>},
    {"blur", "K", "blur with kernel K: 2 box, 3 gauss 3 x 3, 4 centre 4 x 4, 5 binomial 5 x 5",
     KernelOperation<&Canvas::Blur>},
    {"sharpen", "K", "sharpen against the blur with kernel K", KernelOperation<&Canvas::Sharpen>},
    {"edges", "", "Laplacian edge detection", MakeEdges},
    {"mosaic", "A", "diamond cells of size A showing single channels", MakeMosaic},
    {"resize", "SX,SY", "scale by SX horizontally and SY vertically", MakeResize},
    {"rotate", "DEG", "turn by DEG degrees (counter-clockwise) and trim", MakeRotate},
    {"trim", "", "cut away opaque white borders", MakeTrim},
    {"crop", "X,Y,W,H", "keep the W x H rectangle at (X, Y)", MakeCrop},
}};

}  // namespace

std::optional<Step> ParseOperation(std::string_view word, std::string& problem) {
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    for (const OperationInfo& op : kOperations) {
        if (op.name != name) continue;
        const bool hasArgument = equals != std::string_view::npos;
        if (op.argument.empty() && hasArgument) {
            problem = std::string(name) + " takes no value";
            return std::nullopt;
        }
        if (!op.argument.empty() && !hasArgument) {
            problem = std::string(name) + " needs a value: " + std::string(name) + "=" +
                      std::string(op.argument);
            return std::nullopt;
        }
        Run run = op.make(hasArgument ? word.substr(equals + 1) : std::string_view(), problem);
        if (!run) {
            problem = std::string(word) + ": " + problem;
            return std::nullopt;
        }
        return Step{std::string(word), std::move(run)};
    }
    problem = "unknown operation: " + std::string(word);
    return std::nullopt;
}

void PrintOperationHelp() {
    for (const OperationInfo& op : kOperations) {
        std::string left(op.name);
        if (!op.argument.empty()) left.append("=").append(op.argument);
        std::printf("  %-22s %.*s\n", left.c_str(), static_cast<int>(op.help.size()),
                    op.help.data());
    }
}

}  // namespace bmpfx::cli
