// A BMP file whose rows are decoded a band at a time, straight from the file,
// as they are asked for: an image that is never held whole. Private to the
// toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bitmap/rgba.h>
#include <bmpfx/limits.h>

namespace bmpfx {

// An image of fewer pixels (16 MiB decoded) is better read whole than as
// rows: bands read into fresh pages cost more than holding a small image.
inline constexpr std::int64_t kRowImagePixels = std::int64_t{4} << 20;
// No smaller file holds that many pixels: each takes a bit at least.
inline constexpr std::uint64_t kRowFileBytes = kRowImagePixels / 8;

// Why a file's rows could not be read.
struct RowReadFailure {
    enum class Kind {
        kSystem,  // the system refused the read: `systemError` says why
        kEnded,   // the file ended before its rows did: it shrank after it was opened
        kMemory,  // the memory to read them into could not be had
    };
    Kind kind = Kind::kSystem;
    int systemError = 0;
};

// "input/output error", "file ends before its last row: it shrank while it
// was read", "not enough memory to read it".
std::string Describe(const RowReadFailure& failure);

class BmpRowFile {
  public:
    // The file at `path` when its rows can be read as they are needed: a
    // regular file the wide reader accepts whose pixels are stored
    // uncompressed and bottom-up, every row of them within the file. Nothing
    // for any other file, which is read the ordinary way.
    static std::shared_ptr<const BmpRowFile> Open(const char* path);
    // The same for the file open on `fd`, whose image must also have
    // `minimumPixels` pixels or more, and `maximumPixels` or fewer. The file
    // then owns the descriptor;
    // otherwise it stays the caller's, where it stood or not (the file is
    // read at offsets, which move it on some systems).
    static std::shared_ptr<const BmpRowFile> FromDescriptor(
        int fd, std::int64_t minimumPixels = 0, std::int64_t maximumPixels = kMaxPixels);

    BmpRowFile(const BmpRowFile&) = delete;
    BmpRowFile& operator=(const BmpRowFile&) = delete;
    ~BmpRowFile();

    int Width() const { return shape_.width; }
    int Height() const { return height_; }
    // The depth the file stores; the bitmap holds 2 bits at 4.
    int StoredBits() const { return storedBits_; }
    // The bytes of a stored row, padding included.
    std::uint32_t StoredRowBytes() const { return rowBytes_; }
    // A bitmap one row tall with the depth, palette and resolution the
    // decoded image has.
    const Bitmap& Shape() const { return shape_; }

    // The bytes of the stored rows in a band of the file.
    std::size_t BandBytes() const;
    // Reads the stored rows [first, first + count) into `stored`; why not
    // when it cannot (kMemory when they do not fit). Safe on several threads
    // at once.
    std::optional<RowReadFailure> ReadStored(int first, int count,
                                             std::span<std::uint8_t> stored) const;
    // Decodes stored row i of those ReadStored read into `stored` into
    // `row`, a bitmap one row tall and as wide as the image, whose row then
    // holds what a fresh bitmap's would after the decode.
    void DecodeStored(std::span<const std::uint8_t> stored, int i, Bitmap& row) const;

    // The whole image, as the wide reader decodes it; why not when the file
    // cannot be read or the image cannot be held (kMemory).
    std::optional<RowReadFailure> ReadWhole(Bitmap& bitmap) const;

  private:
    explicit BmpRowFile(int fd) : fd_(fd) {}
    void Decode(const std::uint8_t* stored, int count, Bitmap& into, int top) const;

    int fd_;
    Bitmap shape_;
    int height_ = 0;
    int storedBits_ = 0;
    std::uint64_t pixelStart_ = 0;
    std::uint32_t rowBytes_ = 0;
    // Opaque here: the decoder of the codec's rows.
    struct Rows;
    std::shared_ptr<const Rows> rows_;
};

// Changes `count` decoded pixels in place; may be empty.
using PixelChange = std::function<void(BgraPixel* pixels, std::size_t count)>;

// Makes row y of the result from `row`, the image's row sourceRow(y) decoded
// and changed, all of it (null for a row made from none); `work` holds
// RowFileOutput::workPixels pixels. Gives the row made, as wide as the
// result. Called for several rows at once from the toolkit's threads.
using RowMake = std::function<const Rgba*(int y, const BgraPixel* row, Rgba* work)>;

// What is written of a file's image.
struct RowFileOutput {
    int depth = 24;  // 1, 4, 8, 16, 24 or 32
    // The result's size; the image's own without a RowMake.
    int width = 0;
    int height = 0;
    // The row of the image that row y of the result is made from, or -1 for
    // one made from none: never decreasing as y grows but for the -1 rows,
    // which come last. Row y itself when empty.
    std::function<int(int y)> sourceRow;
    // A new image records no resolution; otherwise the file's is kept.
    bool newImage = false;
    // At 1, 4 and 8 bits: the palette the file was decoded with, at the
    // depth it was decoded to, rather than the default palette of `depth`.
    bool ownPalette = false;
    // The working memory a RowMake is given.
    std::size_t workPixels = 0;
};

// The output for the file's whole image at `depth`, unchanged in size.
RowFileOutput WholeImageAt(const BmpRowFile& file, int depth);

// Writes the file's image to `path` with `change` made to its decoded pixels:
// the bytes of the whole image decoded, changed, given the output's depth
// (and, at 1, 4 and 8 bits, its palette) and written. With `make`, the
// result's rows are made by it instead. Rows are read, made and written a
// band at a time, never the whole image; false when the file cannot be read
// or the result cannot be written. When it was the file's rows that could not
// be read, `readFailure`, if given, receives why, as the thread that read them
// met it.
bool WriteRowFile(const BmpRowFile& file, const char* path, const RowFileOutput& output,
                  const PixelChange& change, const RowMake& make = {},
                  std::optional<RowReadFailure>* readFailure = nullptr);

// Takes row y of the result, as wide as it. Called for several rows at once
// from the toolkit's threads.
using RowUse = std::function<void(int y, const Rgba* row)>;

// Makes every row of the result as WriteRowFile would with `make`, a band at
// a time on the toolkit's threads, and gives each to `use`; the depth and
// palette play no part. False when the file cannot be read or memory runs
// out; `readFailure`, if given, then receives why the rows could not be read,
// the first failure any thread met.
bool MakeRowFileRows(const BmpRowFile& file, const RowFileOutput& output, const PixelChange& change,
                     const RowMake& make, const RowUse& use,
                     std::optional<RowReadFailure>* readFailure = nullptr);

}  // namespace bmpfx
