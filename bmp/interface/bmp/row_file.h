// A BMP file whose rows are decoded a band at a time, straight from the file,
// as they are asked for: an image that is never held whole. Private to the
// toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>

namespace bmpfx {

class BmpRowFile {
  public:
    // The file at `path` when its rows can be read as they are needed: a
    // regular file the wide reader accepts whose pixels are stored
    // uncompressed and bottom-up, every row of them within the file. Nothing
    // for any other file, which is read the ordinary way.
    static std::shared_ptr<const BmpRowFile> Open(const char* path);

    BmpRowFile(const BmpRowFile&) = delete;
    BmpRowFile& operator=(const BmpRowFile&) = delete;
    ~BmpRowFile();

    int Width() const { return shape_.width; }
    int Height() const { return height_; }
    // The depth the file stores; the bitmap holds 2 bits at 4.
    int StoredBits() const { return storedBits_; }
    // A bitmap one row tall with the depth, palette and resolution the
    // decoded image has.
    const Bitmap& Shape() const { return shape_; }

    // Decodes the `count` stored rows from stored row `first` on (bottom-up)
    // into `into`, as wide as the image, stored row first + i into row
    // top - i; those rows hold what a fresh bitmap's do. `stored` is working
    // memory. False when the file cannot be read or memory runs out.
    bool DecodeRows(int first, int count, Bitmap& into, int top,
                    std::vector<std::uint8_t>& stored) const;

    // Decodes the `count` stored rows from stored row `first` on, one at a
    // time, into `row`, a bitmap one row tall and as wide as the image, whose
    // row holds what a fresh bitmap's does before each; use(i) is called with
    // stored row first + i decoded. False when the file cannot be read or
    // memory runs out.
    bool DecodeRowByRow(int first, int count, Bitmap& row, std::vector<std::uint8_t>& stored,
                        const std::function<void(int i)>& use) const;

    // The whole image, as the wide reader decodes it. False when the file
    // cannot be read (errno says why) or, with `outOfMemory` set, when the
    // image cannot be held.
    bool ReadWhole(Bitmap& bitmap, bool& outOfMemory) const;

  private:
    explicit BmpRowFile(int fd) : fd_(fd) {}
    // Reads the stored rows [first, first + count) into `stored`.
    bool ReadStored(int first, int count, std::vector<std::uint8_t>& stored) const;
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

// Stores row y of the result (3 or 4 bytes a pixel, blue first) from row y
// of the image decoded and changed; may be empty.
using RowEncode = std::function<void(int y, const BgraPixel* row, std::uint8_t* stored)>;

// Writes the file's image at `depth` (24 or 32) to `path` with `change` made
// to its pixels: the bytes of the whole image decoded, changed, given that
// depth and written. With `encode`, its rows store the result instead, and
// the file records no resolution, as for a new image. Rows are read and
// written a band at a time; false when the file cannot be read or the result
// cannot be written.
bool WriteRowFile(const BmpRowFile& file, const char* path, int depth, const PixelChange& change,
                  const RowEncode& encode = {});

}  // namespace bmpfx
