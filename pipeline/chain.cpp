// A chain of stages parsed from words, and the file reader paste= uses by default.
#include <bmpfx/pipeline/chain.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <bmpfx/bmp/wide_reader.h>
#include <bmpfx/effects/tone.h>

namespace bmpfx {

std::optional<std::string> ReadImageFile(const std::string& path, Bitmap& bitmap,
                                         bool allowTruncated) {
    errno = 0;
    const BmpReadReport report = ReadBmpFile(path.c_str(), bitmap);
    const int error = errno;
    if (report.result == ReadResult::kCannotOpen && error != 0) {
        std::string text = std::strerror(error);
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        return "cannot read " + path + ": " + text;
    }
    if (report.result != ReadResult::kOk)
        return "cannot read " + path + ": " + DescribeRefusal(report);
    if (report.Damaged() && !allowTruncated) {
        return "cannot read " + path + ": " + DescribeDamage(report);
    }
    return std::nullopt;
}

std::optional<Chain> Chain::Parse(std::span<const std::string> words, const ChainOptions& options,
                                  std::string& problem) {
    Chain chain;
    for (const std::string& word : words) {
        auto stage = ParseStage(word, options, problem);
        if (!stage) return std::nullopt;
        const std::string_view name = std::string_view(word).substr(0, word.find('='));
        chain.drawsRandom_ = chain.drawsRandom_ || name == "noise" || name == "noise-dither";
        // Adjacent stages that are tables per channel run as one pass of
        // the tables composed: the same bytes, one read and write of each pixel.
        if (stage->tables && !chain.stages_.empty() && chain.stages_.back().tables) {
            Stage& previous = chain.stages_.back();
            Stage both = stages::MapChannels(Then(*previous.tables, *stage->tables));
            both.word = previous.word + " " + stage->word;
            previous = std::move(both);
        } else {
            chain.stages_.push_back(std::move(*stage));
        }
    }
    return chain;
}

std::optional<StageFailure> Chain::Run(Flow& flow) const {
    for (const Stage& stage : stages_) {
        if (auto failure = stage.run(flow)) return failure;
    }
    return std::nullopt;
}

}  // namespace bmpfx
