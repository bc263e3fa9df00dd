// The toolkit's operation words as the program takes them.
#pragma once

#include <span>
#include <string>

#include <bmpfx/bmp/wide_reader.h>
#include <bmpfx/pipeline/chain.h>

namespace bmpfx::cli {

// Options for a chain the program runs: paste= reads its file as every input
// is read, with the same reasons.
ChainOptions ProgramChainOptions(const ReadOptions& read);

// Whether a paste= word among `words` reads standard input ("paste=-,X,Y").
bool PastesStandardInput(std::span<const std::string> words);

// The table of operations, for `bmpfx apply --help`.
void PrintOperationHelp();

}  // namespace bmpfx::cli
