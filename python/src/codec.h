// Reading a BMP file into pixels and writing pixels as a BMP file, with the
// toolkit's wide reader and writer. Everything here runs without the
// interpreter's lock.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/wide_reader.h>

#include "failure.h"
#include "pixel_arrays.h"

namespace bmpfx {
class BmpRowFile;
}

namespace bmpfx::python {

// Pixels per metre, as a file stores them; 0 is unset.
struct Resolution {
    int x = 0;
    int y = 0;
};

struct Decoded {
    std::vector<BgraPixel> pixels;  // bytes in the order r, g, b, a
    int width = 0;
    int height = 0;
    int depth = 24;  // as the bitmap holds it: a 2-bit file is 4
    std::vector<BgraPixel> palette;
    Resolution resolution;
    BmpReadReport report;
    // The file's first bytes, up to the end of a 40-byte info header: the
    // fields `bmpfx info` shows.
    std::vector<std::uint8_t> head;
};

// A damaged file (one that ends early) is refused unless
// options.allowTruncated, and an image over options.maxPixels pixels;
// a file of another format is named for what it is ("a PNG file").
std::variant<Decoded, Failure> Decode(std::span<const std::uint8_t> bytes,
                                      const ReadOptions& options);
// The same from a file; see LoadFile.
std::variant<Decoded, Failure> DecodeFile(const char* path, const ReadOptions& options);

// A file as the reader gives it, pixels blue first, as the program holds it.
struct Loaded {
    Bitmap bitmap;
    BmpReadReport report;
    std::vector<std::uint8_t> head;  // as Decoded::head
};
// Reads the file as the program reads its inputs: a small file whole, over
// the threads, and a large one a band of rows at a time as it arrives. A
// file that cannot be opened or read fails with the system's error number;
// otherwise as Decode.
std::variant<Loaded, Failure> LoadFile(const char* path, const ReadOptions& options);

// A file to run a chain over, as the program's `apply` takes it: the rows of
// a large uncompressed file, decoded as they are needed and never held
// whole, or else the file loaded as LoadFile loads it.
struct Opened {
    std::shared_ptr<const BmpRowFile> rows;
    Loaded loaded;  // when there are no rows
};
std::variant<Opened, Failure> OpenFile(const char* path, bool allowTruncated);

struct EncodeRequest {
    PixelView pixels;
    int depth = 24;
    // Kept at an indexed depth: the image's own palette, as `convert` keeps
    // it; without it the depth's default palette, as `convert --depth` gives.
    std::optional<std::vector<BgraPixel>> palette;
    Resolution resolution;
};

// The failure, if any, of building the bitmap; then the file at `path`.
std::optional<Failure> EncodeToFile(const EncodeRequest& request, const char* path);
// The file's bytes, in memory the C library allocated.
struct EncodedFile {
    std::unique_ptr<char, void (*)(void*)> bytes{nullptr, &std::free};
    std::size_t size = 0;
};
std::variant<EncodedFile, Failure> EncodeToMemory(const EncodeRequest& request);

}  // namespace bmpfx::python
