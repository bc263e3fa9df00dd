// Chains of operations written as words, NAME or NAME=VALUE ("blur=3",
// "rotate=30", "crop=0,0,64,64"), as the program's apply command and the
// Python package take them. Each word becomes a stage of <bmpfx/effects/...>.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <bmpfx/canvas/flow.h>
#include <bmpfx/effects/geometry.h>

namespace bmpfx {

/// What the caller says about every operation of a chain.
struct ChainOptions {
    bool allowTruncated = false;  // paste= reads a damaged file, keeping what arrived
    /// How paste= reads its file; when empty, ReadImageFile.
    stages::ImageReader readImage;
};

/// The families of operations, in the order help lists them.
enum class StageFamily { kGeometry, kTone, kQuantize, kFilters };

/// One word of the table: its name, the form of its value (empty for none),
/// a line or two of help, and its family.
struct OperationWord {
    // The word's name, the form of its value, its help and its family.
    std::string_view name;
    std::string_view argument;
    std::string_view help;
    StageFamily family;
};

/// Every operation word, in the order help lists them.
std::span<const OperationWord> OperationWords();

/// Parses one word into its stage; on failure nothing, and `problem` says why
/// ("blur=7: the kernel must be 2, 3, 4 or 5, not 7"). Names, named values
/// (nearest, red...) and modes match in any letter case; paste's file name
/// keeps its own.
std::optional<Stage> ParseStage(std::string_view word, const ChainOptions& options,
                                std::string& problem);

/// The file reader paste= uses unless told otherwise: "cannot read PATH:
/// REASON" when the file gives no image, or a damaged one and not
/// `allowTruncated`.
std::optional<std::string> ReadImageFile(const std::string& path, Bitmap& bitmap,
                                         bool allowTruncated);

/// The stages of a chain of words, run in order.
class Chain {
  public:
    /// Parses every word, or gives the first problem.
    static std::optional<Chain> Parse(std::span<const std::string> words,
                                      const ChainOptions& options, std::string& problem);

    // The stages, in the order they run.
    const std::vector<Stage>& Stages() const { return stages_; }
    /// Whether any stage draws from rand() (noise, noise-dither).
    bool DrawsRandom() const { return drawsRandom_; }
    /// Runs the stages over the flow in order, up to the first failure. Safe
    /// to call from several threads on different flows.
    std::optional<StageFailure> Run(Flow& flow) const;

  private:
    std::vector<Stage> stages_;
    bool drawsRandom_ = false;
};

}  // namespace bmpfx
