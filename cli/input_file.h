// Reading an input with a reason a person can act on. Standard input, pipes
// and smaller files are read whole into memory; a large uncompressed file can
// instead be opened as rows decoded as they are needed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// Whether a reason is OtherFormatReason's.
bool NamesOtherFormat(std::string_view reason);

// A file name as messages show it: as it is, but '' for an empty one, which
// would otherwise vanish from the message.
std::string ShownName(const std::string& path);

// What to say of an input that cannot be read: "PATH is a PNG file, not a
// BMP" for a file of another format, "cannot read PATH: REASON" otherwise.
std::string CannotRead(const std::string& path, const std::string& reason);

// Why the wide reader gave no image, as DescribeRefusal says, but naming
// memory that ran out for an image within the reader's limits.
std::string DescribeReadRefusal(const BmpReadReport& report);

// The sizes from which an input is read other than whole. The program uses
// these defaults; a fuzz target lowers them so that small files take the
// paths of large ones.
struct InputThresholds {
    // A regular file's uncompressed image of this many pixels or more is
    // opened as rows (and the file is at least an eighth as many bytes).
    std::int64_t rowImagePixels = kRowImagePixels;
    // A regular file of this many bytes or more is decoded as it is read
    // rather than read whole first.
    std::uint64_t streamedFromBytes = std::uint64_t{16} << 20;
};

// Loads the file into `bitmap`; on failure gives the reason ("no such file or
// directory", "is a folder", "is a PNG file, not a BMP", "not a BMP file",
// ...). A damaged file, one that ends before its pixels do, is refused with
// where it ends unless options.allowTruncated, which keeps what arrived; an
// image over options.maxPixels is refused with its size and the limit.
// Input that is not a regular file is refused as soon as its first bytes
// show it is not a BMP file.
// `storedBits`, when given, receives the depth the file stores (2 for a
// 2-bit file, which the bitmap holds at 4). The input is opened once, so a
// pipe given by name works as standard input does.
std::optional<std::string> ReadInputFile(const std::string& path, Bitmap& bitmap,
                                         const ReadOptions& options, int* storedBits = nullptr,
                                         const InputThresholds& thresholds = {});

// An input's image, as ReadInputImage gives it.
struct InputImage {
    // The rows of the file, decoded as they are needed, when it is a file
    // whose rows can be (an uncompressed, bottom-up BMP file, whole) and its
    // image would take 16 MiB or more (InputThresholds); never for standard
    // input.
    std::shared_ptr<const BmpRowFile> rows;
    // Otherwise the image, loaded as ReadInputFile loads it.
    Bitmap bitmap;
    // The depth the file stores (2 for a 2-bit file, held at 4).
    int storedBits = 0;
};

// Reads the input at `path` into `image`, as rows where it can be; the
// reasons are ReadInputFile's.
std::optional<std::string> ReadInputImage(const std::string& path, const ReadOptions& options,
                                          InputImage& image,
                                          const InputThresholds& thresholds = {});

// What info learns of an input: its first bytes, and the report of the
// reader with no image allocated (InspectBmpStream). Nothing, with the
// reason, when it cannot be read or is a file of another format.
struct InputInspection {
    std::vector<std::uint8_t> head;  // the first 54 bytes, or all the file has
    BmpReadReport report;
};
std::optional<InputInspection> InspectInput(const std::string& path, const ReadOptions& options,
                                            std::string& reason);

}  // namespace bmpfx::cli
