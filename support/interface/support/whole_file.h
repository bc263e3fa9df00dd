// Reading all that a file descriptor holds into memory, as the wide reader's
// Canvas::Load and the program read their inputs. Private to the toolkit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "support/large_buffer.h"
#include "support/split.h"

namespace bmpfx {

using FileBytes = std::vector<std::uint8_t, UnclearedAllocator<std::uint8_t>>;

enum class WholeReadError {
    kNone,
    kSystem,    // a read failed: systemError holds its errno
    kNoMemory,  // no room for the bytes
    kTooLarge,  // more than the limit
};

struct WholeRead {
    FileBytes bytes;
    WholeReadError error = WholeReadError::kNone;
    int systemError = 0;
};

// Reads `fd` from where it stands to its end; more than `limit` bytes is
// kTooLarge. A regular file's room is taken at once from its size, in fresh
// huge-page-backed memory, and a large one is read in pieces side by side, as
// `split` divides them. The bytes begin with `readBefore`, read from the
// descriptor already (the limit counts them).
WholeRead ReadWhole(int fd, std::uint64_t limit, Splitter split,
                    std::span<const std::uint8_t> readBefore = {});

}  // namespace bmpfx
