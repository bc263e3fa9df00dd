#include "run_length.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace bmpfx {
namespace {

using End = RunLengthOutcome::End;

// The escape codes that follow a zero count.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

// Where the next pixel goes. Positions past the row or the image are kept as
// they are (in 64 bits, far from overflow) and simply set nothing.
class Cursor {
  public:
    // With no pixels, the cursor walks the image without setting any.
    Cursor(BgraPixel* pixels, std::int64_t width, std::int64_t height)
        : pixels_(pixels), width_(width), height_(height) {}

    std::int64_t Row() const { return row_; }
    void NextLine() {
        x_ = 0;
        ++row_;
    }
    void Move(int dx, int dy) {
        x_ += dx;
        row_ += dy;
    }
    // The pixels of the current row from x on, at most `count` of them, that
    // lie inside the image; the cursor moves by `count` either way.
    template <typename Fill>
    void Put(std::int64_t count, Fill&& fill) {
        if (pixels_ != nullptr && row_ < height_ && x_ < width_) {
            const std::int64_t inside = std::min(count, width_ - x_);
            const std::int64_t y = height_ - 1 - row_;
            BgraPixel* out = pixels_ + y * width_ + x_;
            for (std::int64_t i = 0; i < inside; ++i)
                out[i] = fill(i);
        }
        x_ += count;
    }

  private:
    BgraPixel* pixels_;
    std::int64_t width_;
    std::int64_t height_;
    std::int64_t x_ = 0;
    std::int64_t row_ = 0;  // stored row: 0 is the bottom of the image
};

BgraPixel Entry(const Bitmap& bitmap, unsigned index) {
    // The palette holds 2^depth entries, so every index of the depth is inside.
    return bitmap.palette[index];
}

std::size_t AbsoluteBytes(RunLengthFormat format, std::size_t pixels) {
    switch (format) {
        case RunLengthFormat::kRle8:
            return pixels;
        case RunLengthFormat::kRle4:
            return (pixels + 1) / 2;
        case RunLengthFormat::kRle24:
            return pixels * 3;
    }
    return pixels;
}

// The stream's codes in order, each run put through the cursor, its colours
// from the bitmap's palette.
RunLengthOutcome Run(RunLengthFormat format, std::span<const std::uint8_t> stream,
                     const Bitmap& bitmap, Cursor& cursor, int height) {
    std::size_t at = 0;
    const std::size_t size = stream.size();
    const auto finish = [&](End end) {
        const std::int64_t rows = end == End::kEndOfBitmap ? height : cursor.Row();
        return RunLengthOutcome{end, static_cast<int>(std::min<std::int64_t>(rows, height))};
    };
    while (true) {
        if (at == size) return finish(End::kNoEndOfBitmap);
        if (size - at < 2) return finish(End::kCut);
        const std::uint8_t count = stream[at];
        const std::uint8_t code = stream[at + 1];
        at += 2;
        if (count > 0) {
            // An encoded run: one index, two alternating nibbles or one colour.
            switch (format) {
                case RunLengthFormat::kRle8: {
                    const BgraPixel colour = Entry(bitmap, code);
                    cursor.Put(count, [&](std::int64_t) { return colour; });
                    break;
                }
                case RunLengthFormat::kRle4: {
                    const BgraPixel high = Entry(bitmap, code >> 4);
                    const BgraPixel low = Entry(bitmap, code & 0x0F);
                    cursor.Put(count, [&](std::int64_t i) { return i % 2 == 0 ? high : low; });
                    break;
                }
                case RunLengthFormat::kRle24: {
                    // A count and three colour bytes: blue (already read), green, red.
                    if (size - at < 2) return finish(End::kCut);
                    const BgraPixel colour{code, stream[at], stream[at + 1], 0};
                    at += 2;
                    cursor.Put(count, [&](std::int64_t) { return colour; });
                    break;
                }
            }
            continue;
        }
        switch (code) {
            case kEndOfLine:
                cursor.NextLine();
                break;
            case kEndOfBitmap:
                return finish(End::kEndOfBitmap);
            case kDelta:
                if (size - at < 2) return finish(End::kCut);
                cursor.Move(stream[at], stream[at + 1]);
                at += 2;
                break;
            default: {
                // An absolute run of `code` pixels, padded to a 16-bit boundary.
                const std::size_t pixels = code;
                const std::size_t bytes = AbsoluteBytes(format, pixels);
                const std::size_t present = std::min(bytes, size - at);
                const std::uint8_t* const data = stream.data() + at;
                // The pixels whose bytes arrived, when the stream is cut inside the run.
                std::size_t arrived = pixels;
                if (present < bytes) {
                    arrived = format == RunLengthFormat::kRle4    ? present * 2
                              : format == RunLengthFormat::kRle24 ? present / 3
                                                                  : present;
                }
                switch (format) {
                    case RunLengthFormat::kRle8:
                        cursor.Put(static_cast<std::int64_t>(arrived),
                                   [&](std::int64_t i) { return Entry(bitmap, data[i]); });
                        break;
                    case RunLengthFormat::kRle4:
                        cursor.Put(static_cast<std::int64_t>(arrived), [&](std::int64_t i) {
                            const std::uint8_t byte = data[i / 2];
                            return Entry(bitmap, i % 2 == 0 ? byte >> 4 : byte & 0x0F);
                        });
                        break;
                    case RunLengthFormat::kRle24:
                        cursor.Put(static_cast<std::int64_t>(arrived), [&](std::int64_t i) {
                            const std::uint8_t* p = data + 3 * i;
                            return BgraPixel{p[0], p[1], p[2], 0};
                        });
                        break;
                }
                if (present < bytes) return finish(End::kCut);
                at += bytes + (bytes % 2);
                if (at > size) return finish(End::kCut);
                break;
            }
        }
    }
}

}  // namespace

RunLengthOutcome DecodeRunLength(RunLengthFormat format, std::span<const std::uint8_t> stream,
                                 Bitmap& bitmap) {
    Cursor cursor(bitmap.pixels.data(), bitmap.width, bitmap.height);
    return Run(format, stream, bitmap, cursor, bitmap.height);
}

RunLengthOutcome WalkRunLength(RunLengthFormat format, std::span<const std::uint8_t> stream,
                               const Bitmap& bitmap, int height) {
    Cursor cursor(nullptr, bitmap.width, height);
    return Run(format, stream, bitmap, cursor, height);
}

}  // namespace bmpfx
