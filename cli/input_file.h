// Reading an input with a reason a person can act on. Standard input, pipes
// and smaller files are read whole into memory; a large uncompressed file can
// instead be opened as rows decoded as they are needed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/wide_reader.h>

#include "bmp/row_file.h"
#include "support/whole_file.h"

namespace bmpfx::cli {

// The bytes of an input, as read.
using InputBytes = FileBytes;

// The bytes of `path` ("-" for standard input); on failure nothing, and the
// reason ("no such file or directory", "is a folder", ...). More than 4 GiB
// is refused.
std::optional<InputBytes> ReadInputBytes(const std::string& path, std::string& reason);

// "is a PNG file, not a BMP" when the bytes begin as a PNG, JPEG, GIF, TIFF
// or WebP file does.
std::optional<std::string> OtherFormatReason(std::span<const std::uint8_t> bytes);
// The same for the file at `path`, from its first bytes; nothing as well when
// it cannot be opened or is standard input.
std::optional<std::string> OtherFormatReason(const std::string& path);

// What to say of an input that cannot be read: "PATH is a PNG file, not a
// BMP" for a file of another format, "cannot read PATH: REASON" otherwise.
std::string CannotRead(const std::string& path, const std::string& reason);

// Why the wide reader gave no image, as DescribeRefusal says, but naming
// memory that ran out for an image within the reader's limits.
std::string DescribeReadRefusal(const BmpReadReport& report);

// The rows of the file at `path`, decoded as they are needed, when it is a
// file whose rows can be (an uncompressed, bottom-up BMP file, whole) and its
// image would take 16 MiB or more; nothing for standard input, smaller images
// and every other input, which ReadInputFile reads.
std::shared_ptr<const BmpRowFile> OpenRowFile(const std::string& path);

// Loads the file into `bitmap`; on failure gives the reason ("no such file or
// directory", "is a folder", "is a PNG file, not a BMP", "not a BMP file",
// ...). A damaged file, one that ends before its pixels do, is refused with
// where it ends unless `allowTruncated`, which keeps what arrived.
// `storedBits`, when given, receives the depth the file stores (2 for a
// 2-bit file, which the bitmap holds at 4).
std::optional<std::string> ReadInputFile(const std::string& path, Bitmap& bitmap,
                                         bool allowTruncated, int* storedBits = nullptr);

}  // namespace bmpfx::cli
