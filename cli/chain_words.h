// The toolkit's operation words as the program takes them.
#pragma once

#include <bmpfx/pipeline/chain.h>

namespace bmpfx::cli {

// Options for a chain the program runs: paste= reads its file as every input
// is read, with the same reasons.
ChainOptions ProgramChainOptions(bool allowTruncated);

// The table of operations, for `bmpfx apply --help`.
void PrintOperationHelp();

}  // namespace bmpfx::cli
