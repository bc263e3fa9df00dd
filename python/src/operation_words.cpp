/*
 * Wraps the toolkit's Chain in OperationChain: Steps holds the Chain and is complete only in this
 * file, so the move operations and destructor are defaulted here. Parse builds a chain from words;
 * Run and RunAndSave move an image into a Flow, run the chain over it, and map any StageFailure to
 * the package's Failure kinds.
 */
#include "operation_words.h"

#include <cerrno>

#include <bmpfx/pipeline/chain.h>

namespace bmpfx::python {
namespace {

// An argument failure becomes ValueError, memory MemoryError, and an error bmpfx.Error, each
// keeping its message.
Failure ToFailure(const StageFailure& failure) {
    switch (failure.kind) {
        case StageFailure::Kind::kArgument:
            return Failure(Failure::Kind::kValue, failure.message);
        case StageFailure::Kind::kMemory:
            return Failure(Failure::Kind::kMemory, failure.message);
        case StageFailure::Kind::kError:
            break;
    }
    return Failure(Failure::Kind::kError, failure.message);
}

}  // namespace

struct OperationChain::Steps {
    Chain chain;
};

OperationChain::OperationChain(std::unique_ptr<Steps> steps) : steps_(std::move(steps)) {}
OperationChain::OperationChain(OperationChain&&) noexcept = default;
OperationChain& OperationChain::operator=(OperationChain&&) noexcept = default;
OperationChain::~OperationChain() = default;

std::optional<OperationChain> OperationChain::Parse(std::span<const std::string> words,
                                                    bool allowTruncated, std::string& problem) {
    ChainOptions options;
    options.allowTruncated = allowTruncated;
    auto chain = Chain::Parse(words, options, problem);
    if (!chain) return std::nullopt;
    return OperationChain(std::make_unique<Steps>(Steps{std::move(*chain)}));
}

bool OperationChain::DrawsRandom() const {
    return steps_->chain.DrawsRandom();
}

std::optional<Failure> OperationChain::Run(Canvas& canvas) const {
    Flow flow = Flow::FromCanvas(std::move(canvas));
    if (const auto failure = steps_->chain.Run(flow)) return ToFailure(*failure);
    // Puts the result back into the caller's canvas; taking it back can itself fail.
    if (const auto failure = flow.TakeCanvas(canvas)) return ToFailure(*failure);
    return std::nullopt;
}

std::optional<Failure> OperationChain::RunAndSave(Flow&& image, const char* in, const char* path,
                                                  int depth) const {
    Flow flow = std::move(image);
    if (const auto failure = steps_->chain.Run(flow)) return ToFailure(*failure);
    // Cleared so that CannotWrite names only a reason set during this save.
    errno = 0;
    std::string readFailure;
    if (!flow.SaveAndRelease(path, depth, &readFailure)) {
        // A reason here means the input's rows failed as they were read, not the write, so the
        // input file is named instead.
        if (!readFailure.empty()) {
            return Failure(Failure::Kind::kError,
                           "cannot read " + std::string(in) + ": " + readFailure);
        }
        return Failure::CannotWrite(path);
    }
    return std::nullopt;
}

}  // namespace bmpfx::python
