#include "operation_words.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "exit_codes.h"
#include "operations.h"

namespace bmpfx::python {
namespace {

bool WordDrawsRandom(std::string_view word) {
    const std::string_view name = word.substr(0, word.find('='));
    return name == "noise" || name == "noise-dither";
}

Failure ToFailure(const cli::StepFailure& failure) {
    if (failure.exitCode == cli::kExitUsage) return Failure(Failure::Kind::kValue, failure.message);
    if (failure.message.find("not enough memory") != std::string::npos) {
        return Failure(Failure::Kind::kMemory, failure.message);
    }
    return Failure(Failure::Kind::kError, failure.message);
}

}  // namespace

struct OperationChain::Steps {
    std::vector<cli::Step> steps;
    bool drawsRandom = false;
};

OperationChain::OperationChain(std::unique_ptr<Steps> steps) : steps_(std::move(steps)) {}
OperationChain::OperationChain(OperationChain&&) noexcept = default;
OperationChain& OperationChain::operator=(OperationChain&&) noexcept = default;
OperationChain::~OperationChain() = default;

std::optional<OperationChain> OperationChain::Parse(std::span<const std::string> words,
                                                    bool allowTruncated, std::string& problem) {
    auto steps = cli::ParseOperations(words, cli::ChainOptions{allowTruncated}, problem);
    if (!steps) return std::nullopt;
    auto parsed = std::make_unique<Steps>();
    parsed->steps = std::move(*steps);
    parsed->drawsRandom = std::any_of(words.begin(), words.end(),
                                      [](const std::string& w) { return WordDrawsRandom(w); });
    return OperationChain(std::move(parsed));
}

bool OperationChain::DrawsRandom() const {
    return steps_->drawsRandom;
}

std::optional<Failure> OperationChain::Run(Canvas& canvas) const {
    // Each step's plain form: the forms that leave a last result to be made
    // as it is written serve the program's files, not an array.
    for (const cli::Step& step : steps_->steps) {
        if (const auto failure = step.run(canvas)) return ToFailure(*failure);
    }
    return std::nullopt;
}

}  // namespace bmpfx::python
