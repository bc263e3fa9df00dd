// Rows of a BMP file decoded as they are needed, and written as they are made.
#include "bmp/row_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <span>

#include "bmp/file_rows.h"
#include "bmp/pixel_order.h"
#include "bmp/stream_io.h"
#include "bmp/true_colour_writer.h"
#include "byte_source.h"
#include "decoder.h"
#include "palette_matcher.h"
#include "parallel/for_each_range.h"
#include "row_codecs.h"
#include "sixteen_bit.h"
#include "support/files.h"
#include "support/large_buffer.h"
#include "support/system_error.h"

namespace bmpfx {

// The headers, palette and masks must lie within this many bytes from the
// start of the file.
constexpr std::size_t kHeadBytes = std::size_t{64} << 10;

// Bands made at once while a file is written.
constexpr int kWriteSlots = 4;

struct BmpRowFile::Rows {
    StoredRowDecoder decoder;
};

std::string Describe(const RowReadFailure& failure) {
    switch (failure.kind) {
        case RowReadFailure::Kind::kSystem:
            return SystemErrorText(failure.systemError != 0 ? failure.systemError : EIO);
        case RowReadFailure::Kind::kEnded:
            return "file ends before its last row: it shrank while it was read";
        case RowReadFailure::Kind::kMemory:
            return "not enough memory to read it";
    }
    return SystemErrorText(EIO);
}

BmpRowFile::~BmpRowFile() {
    CloseDescriptor(fd_);
}

namespace {

// Reads `bytes` from `offset` on; why not on an error or an early end. Reads
// at an offset leave nothing shared behind, so bands are read on several
// threads, and errno is read on the thread that met the error.
std::optional<RowReadFailure> ReadFully(int fd, std::uint8_t* to, std::size_t bytes,
                                        std::uint64_t offset) {
    while (bytes > 0) {
        const std::int64_t n = ReadAt(fd, to, bytes, offset);
        if (n < 0) return RowReadFailure{RowReadFailure::Kind::kSystem, errno};
        if (n == 0) return RowReadFailure{RowReadFailure::Kind::kEnded};
        to += n;
        bytes -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return std::nullopt;
}

bool Resize(std::vector<std::uint8_t>& buffer, std::size_t size) {
    try {
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<const BmpRowFile> BmpRowFile::Open(const char* path) {
    const int fd = OpenReadOnly(path);
    if (fd < 0) return nullptr;
    auto file = FromDescriptor(fd);
    if (!file) CloseDescriptor(fd);
    return file;
}

std::shared_ptr<const BmpRowFile> BmpRowFile::FromDescriptor(int fd, std::int64_t minimumPixels,
                                                             std::int64_t maximumPixels) {
    FileKind kind;
    if (!DescribeFile(fd, kind) || !kind.regular) return nullptr;
    std::vector<std::uint8_t> head;
    const auto headBytes = static_cast<std::size_t>(std::min<std::uint64_t>(kind.size, kHeadBytes));
    if (!Resize(head, headBytes) || ReadFully(fd, head.data(), headBytes, 0)) return nullptr;

    ByteSource source{std::span<const std::uint8_t>(head)};
    Bitmap shape;
    RowLayout layout;
    const BmpReadReport report = DecodeBmpLayout(source, kWidePolicy, shape, layout);
    const bool stored = report.compression == Compression::kNone ||
                        report.compression == Compression::kBitFields ||
                        report.compression == Compression::kAlphaBitFields;
    if (report.result != ReadResult::kOk || !stored || report.topDown) return nullptr;
    // Every section before the pixels was read, and every row is in the file.
    const std::uint64_t end = layout.pixelStart + std::uint64_t{layout.rowBytes} *
                                                      static_cast<std::uint64_t>(report.height);
    if (layout.pixelStart > headBytes || end > kind.size) return nullptr;
    const std::int64_t pixels = std::int64_t{shape.Width()} * report.height;
    if (pixels < minimumPixels || pixels > maximumPixels) return nullptr;

    std::shared_ptr<BmpRowFile> file(new BmpRowFile(fd));
    file->shape_ = std::move(shape);
    file->height_ = report.height;
    file->storedBits_ = report.bitsPerPixel;
    file->pixelStart_ = layout.pixelStart;
    file->rowBytes_ = layout.rowBytes;
    file->rows_ = std::make_shared<const Rows>(Rows{StoredRowDecoder(report)});
    return file;
}

std::size_t BmpRowFile::BandBytes() const {
    return std::size_t{rowBytes_} * static_cast<std::size_t>(BandRows(rowBytes_, height_));
}

std::optional<RowReadFailure> BmpRowFile::ReadStored(int first, int count,
                                                     std::span<std::uint8_t> stored) const {
    const std::size_t bytes = std::size_t{rowBytes_} * static_cast<std::size_t>(count);
    if (stored.size() < bytes) return RowReadFailure{RowReadFailure::Kind::kMemory};
    return ReadFully(fd_, stored.data(), bytes,
                     pixelStart_ + std::uint64_t{rowBytes_} * static_cast<std::uint64_t>(first));
}

void BmpRowFile::Decode(const std::uint8_t* stored, int count, Bitmap& into, int top) const {
    const auto row = [&](int i) {
        return std::span(stored + static_cast<std::size_t>(i) * rowBytes_, rowBytes_);
    };
    for (int i = 0; i < count; ++i)
        rows_->decoder.Decode(row(i), into, top - i);
}

void BmpRowFile::DecodeStored(std::span<const std::uint8_t> stored, int i, Bitmap& row) const {
    // Every row decoder sets whole pixels, with a fresh row's alpha where
    // the file has none, but the 16-bit one, which keeps the alpha it finds.
    if (storedBits_ == 16) std::fill(row.pixels.begin(), row.pixels.end(), kTransparentWhite);
    Decode(stored.data() + static_cast<std::size_t>(i) * rowBytes_, 1, row, 0);
}

std::optional<RowReadFailure> BmpRowFile::ReadWhole(Bitmap& bitmap) const {
    Bitmap whole;
    // Field by field: a copy of the shape would round its resolution.
    whole.palette = shape_.palette;
    whole.bitDepth = shape_.bitDepth;
    whole.xPelsPerMeter = shape_.xPelsPerMeter;
    whole.yPelsPerMeter = shape_.yPelsPerMeter;
    std::vector<std::uint8_t> stored;
    const int bandRows = BandRows(rowBytes_, height_);
    if (!whole.SetSize(Width(), height_) || !Resize(stored, BandBytes())) {
        return RowReadFailure{RowReadFailure::Kind::kMemory};
    }
    for (int first = 0; first < height_; first += bandRows) {
        const int count = std::min(bandRows, height_ - first);
        if (auto failure = ReadStored(first, count, stored)) return failure;
        const int top = height_ - 1 - first;
        ForEachRange(count, Width(), [&](std::int64_t begin, std::int64_t end) {
            const auto offset = static_cast<std::size_t>(begin) * rowBytes_;
            Decode(stored.data() + offset, static_cast<int>(end - begin), whole,
                   top - static_cast<int>(begin));
        });
    }
    bitmap = std::move(whole);
    return std::nullopt;
}

RowFileOutput WholeImageAt(const BmpRowFile& file, int depth) {
    RowFileOutput output;
    output.depth = depth;
    output.width = file.Width();
    output.height = file.Height();
    return output;
}

namespace {

// What a slot makes a band of the result with.
struct Slot {
    // A row as decoded, at the file's depth and with its palette.
    Bitmap row;
    // A row of the result at the output's depth, with the palette an
    // indexed one is matched against.
    Bitmap encoded;
    std::unique_ptr<PaletteMatcher> matcher;
    // Room for a band of the file's stored rows.
    std::span<std::uint8_t> stored;
    std::vector<Rgba> work;
};

// Fresh room for the stored rows of bands, faulted in at once before it is
// read into: under virtual machines a page faulted in on first touch costs
// microseconds.
using StoredBands = std::vector<std::uint8_t, UnclearedAllocator<std::uint8_t>>;

// Gives `room` `bands` bands of the file's stored rows, handing each slot
// its own; false when memory runs out.
bool ReserveStoredBands(StoredBands& room, const BmpRowFile& file, std::span<Slot> slots) {
    const std::size_t bandBytes = file.BandBytes();
    try {
        ReserveFresh(room, bandBytes * slots.size(), RunSplit);
        room.resize(bandBytes * slots.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i].stored = std::span(room.data() + i * bandBytes, bandBytes);
    return true;
}

// Readies a slot; false when memory runs out.
bool Prepare(Slot& slot, const BmpRowFile& file, const RowFileOutput& output, int depth) {
    const Bitmap& shape = file.Shape();
    slot.row.palette = shape.palette;
    slot.row.bitDepth = shape.bitDepth;
    if (!slot.row.SetSize(file.Width(), 1)) return false;
    if (depth >= 24) return true;
    if (output.ownPalette && IsIndexedDepth(shape.bitDepth)) {
        // The palette the decoded bitmap holds is the one its file stores;
        // a bitmap without one is written with the default one.
        slot.encoded.bitDepth = shape.bitDepth;
        slot.encoded.palette = shape.palette;
        if (slot.encoded.palette.empty()) {
            slot.encoded.palette.assign(std::size_t{1} << shape.bitDepth, BgraPixel{});
            slot.encoded.BuildDefaultPalette();
        }
    } else if (!slot.encoded.SetBitDepth(depth)) {
        return false;
    }
    if (!slot.encoded.SetSize(output.width, 1)) return false;
    if (IsIndexedDepth(slot.encoded.bitDepth))
        slot.matcher = std::make_unique<PaletteMatcher>(slot.encoded);
    return true;
}

// Stores the slot's encoded row at its depth below 24 bits.
void StoreEncoded(Slot& slot, std::uint8_t* stored, std::size_t rowBytes) {
    if (slot.matcher) {
        WriteIndexedRow(slot.encoded, *slot.matcher, std::span(stored, rowBytes), 0);
    } else {
        StoreSixteenBitRow(slot.encoded.pixels.data(), slot.encoded.pixels.size(), stored);
    }
}

// Of the bands made on several threads, why the first that could not be read
// could not be.
class FirstReadFailure {
  public:
    void Note(int first, const RowReadFailure& failure) {
        const std::lock_guard lock(mutex_);
        if (!failure_ || first < first_) {
            first_ = first;
            failure_ = failure;
        }
    }
    std::optional<RowReadFailure> Get() {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

  private:
    std::mutex mutex_;
    int first_ = 0;
    std::optional<RowReadFailure> failure_;
};

// Decodes, for the result's stored rows [first, first + count) (bottom-up),
// the file's row each is made from, and calls use(s, y, source) for each:
// stored row first + s, result row y, and the row decoded and changed, or
// null for a row made from none. False when the file cannot be read, which
// `failures` notes, or the rows asked for are not the file's.
template <typename Use>
bool DecodeBand(const BmpRowFile& file, const RowFileOutput& output, const PixelChange& change,
                Slot& slot, int first, int count, FirstReadFailure& failures, Use&& use) {
    const int fileHeight = file.Height();
    // The file's stored row that result row y is made from, or -1. Both run
    // bottom-up, so along a band of the result they never decrease.
    const auto storedSource = [&](int y) {
        const int from = output.sourceRow ? output.sourceRow(y) : y;
        return from < 0 ? -1 : fileHeight - 1 - from;
    };
    // A band of the result may stand for many more bytes of the file (a
    // 1-bit result of a 32-bit file, a shrunk one): those are read a band of
    // their own at a time.
    const int readRows = BandRows(file.StoredRowBytes(), fileHeight);
    // The last of the file's stored rows the band needs.
    const int last = storedSource(output.height - first - count);
    int readFirst = 0;
    int readCount = 0;
    int decoded = -1;
    for (int s = 0; s < count; ++s) {
        const int y = output.height - 1 - (first + s);
        const int from = storedSource(y);
        const BgraPixel* source = nullptr;
        if (from >= 0) {
            if (from >= fileHeight || from > last) return false;
            if (from != decoded) {
                if (from < readFirst || from >= readFirst + readCount) {
                    readFirst = from;
                    readCount = std::min(readRows, last - from + 1);
                    if (const auto failure = file.ReadStored(readFirst, readCount, slot.stored)) {
                        failures.Note(first, *failure);
                        return false;
                    }
                }
                file.DecodeStored(slot.stored, from - readFirst, slot.row);
                if (change) change(slot.row.pixels.data(), slot.row.pixels.size());
                decoded = from;
            }
            source = slot.row.pixels.data();
        }
        use(s, y, source);
    }
    return true;
}

// Reads the file's stored rows [first, first + count) and converts each into
// the result's row of the same number. False when they cannot be read, which
// `failures` notes.
bool ConvertBand(const BmpRowFile& file, const IndexedToBgr& toBgr, std::span<std::uint8_t> stored,
                 int first, int count, std::uint8_t* rows, std::size_t rowBytes,
                 FirstReadFailure& failures) {
    if (const auto failure = file.ReadStored(first, count, stored)) {
        failures.Note(first, *failure);
        return false;
    }
    const auto width = static_cast<std::size_t>(file.Width());
    for (int s = 0; s < count; ++s) {
        toBgr.Convert(stored.data() + static_cast<std::size_t>(s) * file.StoredRowBytes(),
                      rows + static_cast<std::size_t>(s) * rowBytes, width);
    }
    return true;
}

bool Fits(const BmpRowFile& file, const RowFileOutput& output, const RowMake& make) {
    return output.width >= 1 && output.height >= 1 &&
           (make ||
            (output.width == file.Width() && output.height == file.Height() && !output.sourceRow));
}

}  // namespace

bool WriteRowFile(const BmpRowFile& file, const char* path, const RowFileOutput& output,
                  const PixelChange& change, const RowMake& make,
                  std::optional<RowReadFailure>* readFailure) {
    const Bitmap& shape = file.Shape();
    const int depth =
        output.ownPalette && IsIndexedDepth(shape.bitDepth) ? shape.bitDepth : output.depth;
    if (!Fits(file, output, make)) return false;
    ImageShape out{output.width, output.height, depth, shape.xPelsPerMeter, shape.yPelsPerMeter};
    if (output.newImage) out.xPelsPerMeter = out.yPelsPerMeter = 0;
    // Each slot reads its band's stored rows and makes the result a row at a
    // time in a bitmap one row tall, which stays in the processor's cache.
    std::array<Slot, kWriteSlots> slots;
    try {
        for (Slot& slot : slots) {
            if (!Prepare(slot, file, output, depth)) return false;
            slot.work.resize(output.workPixels);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    StoredBands storedBands;
    if (!ReserveStoredBands(storedBands, file, slots)) return false;
    const auto madePixels = static_cast<std::size_t>(output.width);
    // Indices written at 24 bits as they are turn straight into the bytes
    // their colours are stored as, row for row.
    std::optional<IndexedToBgr> toBgr;
    if (depth == 24 && !change && !make) toBgr = IndexedToBgr::For(shape, file.StoredBits());
    FirstReadFailure failures;
    const bool written = WriteBandedFile(
        path, out, slots[0].encoded, kWriteSlots,
        [&](int slotIndex, int first, int count, std::uint8_t* rows, std::size_t rowBytes) {
            Slot& slot = slots[static_cast<std::size_t>(slotIndex)];
            if (toBgr)
                return ConvertBand(file, *toBgr, slot.stored, first, count, rows, rowBytes,
                                   failures);
            return DecodeBand(
                file, output, change, slot, first, count, failures,
                [&](int s, int y, const BgraPixel* source) {
                    std::uint8_t* const stored = rows + static_cast<std::size_t>(s) * rowBytes;
                    if (!make) {
                        if (depth == 24) {
                            slot.row.WriteRow24(std::span(stored, rowBytes), 0);
                        } else if (depth == 32) {
                            slot.row.WriteRow32(std::span(stored, rowBytes), 0);
                        } else {
                            slot.row.pixels.swap(slot.encoded.pixels);
                            StoreEncoded(slot, stored, rowBytes);
                            slot.row.pixels.swap(slot.encoded.pixels);
                        }
                        return;
                    }
                    const Rgba* made = make(y, source, slot.work.data());
                    if (depth == 24) {
                        StoreFileRow<3>(made, madePixels, stored);
                    } else if (depth == 32) {
                        StoreFileRow<4>(made, madePixels, stored);
                    } else {
                        std::transform(made, made + madePixels, slot.encoded.pixels.begin(),
                                       [](Rgba p) { return ToBgra(p); });
                        StoreEncoded(slot, stored, rowBytes);
                    }
                });
        });
    if (!written && readFailure != nullptr) *readFailure = failures.Get();
    return written;
}

bool MakeRowFileRows(const BmpRowFile& file, const RowFileOutput& output, const PixelChange& change,
                     const RowMake& make, const RowUse& use,
                     std::optional<RowReadFailure>* readFailure) {
    if (!make || !Fits(file, output, make)) return false;
    const int height = output.height;
    const int bandRows = BandRows(file.StoredRowBytes(), height);
    const int bands = (height + bandRows - 1) / bandRows;
    std::atomic<bool> failed = false;
    FirstReadFailure failures;
    ForEachRange(bands, std::int64_t{bandRows} * output.width,
                 [&](std::int64_t begin, std::int64_t end) {
                     Slot slot;
                     try {
                         if (!Prepare(slot, file, output, 32)) {
                             failed = true;
                             return;
                         }
                         slot.work.resize(output.workPixels);
                     } catch (const std::bad_alloc&) {
                         failed = true;
                         return;
                     }
                     StoredBands storedBand;
                     if (!ReserveStoredBands(storedBand, file, std::span(&slot, 1))) {
                         failed = true;
                         return;
                     }
                     for (auto band = static_cast<int>(begin); band < end && !failed; ++band) {
                         const int first = band * bandRows;
                         const bool made = DecodeBand(file, output, change, slot, first,
                                                      std::min(bandRows, height - first), failures,
                                                      [&](int, int y, const BgraPixel* source) {
                                                          use(y, make(y, source, slot.work.data()));
                                                      });
                         if (!made) failed = true;
                     }
                 });
    if (failed && readFailure != nullptr) *readFailure = failures.Get();
    return !failed;
}

}  // namespace bmpfx
