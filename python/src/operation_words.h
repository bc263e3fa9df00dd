// The toolkit's operation words ("blur=3", "rotate=30", ...), parsed and run
// as the program runs them, over the package's canvases or a loaded file.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include <bmpfx/canvas/canvas.h>
#include <bmpfx/canvas/flow.h>

#include "failure.h"

namespace bmpfx::python {

class OperationChain {
  public:
    // Parses every word; on failure gives nothing and sets `problem` to the
    // program's reason ("blur=7: the kernel must be 2, 3, 4 or 5, not 7").
    // `allowTruncated` lets paste= read a damaged file.
    static std::optional<OperationChain> Parse(std::span<const std::string> words,
                                               bool allowTruncated, std::string& problem);

    OperationChain(OperationChain&&) noexcept;
    OperationChain& operator=(OperationChain&&) noexcept;
    ~OperationChain();

    // Whether any operation draws from rand() (noise, noise-dither).
    bool DrawsRandom() const;
    // Runs the operations over the canvas in order, up to the first failure.
    // The canvas holds the result, made whole (never left to be made as it
    // is written). Safe to call from several threads on different canvases.
    std::optional<Failure> Run(Canvas& canvas) const;
    // Runs the operations over the image of the file `in` (its loaded bitmap
    // or its rows) and writes the result to `path` at `depth`, as `bmpfx
    // apply` does: the image is made a canvas only where an operation needs
    // one, and the last rows are made as they are written. Rows of the file
    // that cannot be read as they are written fail as "cannot read IN: REASON".
    std::optional<Failure> RunAndSave(Flow&& image, const char* in, const char* path,
                                      int depth) const;

  private:
    struct Steps;
    explicit OperationChain(std::unique_ptr<Steps> steps);
    std::unique_ptr<Steps> steps_;
};

}  // namespace bmpfx::python
