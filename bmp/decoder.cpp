// The decoder: the header variants, where each section of the file lies, and
// the decoder for each way of storing pixels, with the reader's policy
// deciding which of them a read accepts.
#include "decoder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "bit_fields.h"
#include "bmp/stream_io.h"
#include "header_layout.h"
#include "little_endian.h"
#include "parallel/for_each_range.h"
#include "row_codecs.h"
#include "run_length.h"
#include "sixteen_bit.h"

namespace bmpfx {
namespace {

constexpr std::size_t kOs2CoreHeadersEnd = kFileHeaderSize + kOs2CoreHeaderSize;  // 26

HeaderKind KindOfHeader(std::uint32_t biSize, const ReadPolicy& policy) {
    if (biSize == kInfoHeaderSize || HasPaletteAfterLongerHeader(biSize)) {
        return HeaderKind::kWindows;
    }
    if (!policy.headerVariants) return HeaderKind::kOther;
    if (biSize == kOs2CoreHeaderSize) return HeaderKind::kOs2Core;
    if (biSize >= kOs2V2MinHeaderSize && biSize <= kOs2V2MaxHeaderSize) return HeaderKind::kOs2V2;
    return HeaderKind::kOther;
}

Compression KindOfCompression(HeaderKind kind, std::uint32_t code) {
    const bool os2 = kind == HeaderKind::kOs2V2;
    switch (code) {
        case kCompressionRgb:
            return Compression::kNone;
        case kCompressionRle8:
            return Compression::kRle8;
        case kCompressionRle4:
            return Compression::kRle4;
        case kCompressionBitFields:
            return os2 ? Compression::kHuffman : Compression::kBitFields;
        case kCompressionJpegOrRle24:
            return os2 ? Compression::kRle24 : Compression::kJpeg;
        case kCompressionPng:
            return Compression::kPng;
        case kCompressionAlphaBitFields:
            return Compression::kAlphaBitFields;
        default:
            return Compression::kUnknown;
    }
}

bool IsBitFields(Compression compression) {
    return compression == Compression::kBitFields || compression == Compression::kAlphaBitFields;
}

bool IsRunLength(Compression compression) {
    return compression == Compression::kRle8 || compression == Compression::kRle4 ||
           compression == Compression::kRle24;
}

RunLengthFormat RunLengthFormatOf(Compression compression) {
    return compression == Compression::kRle8   ? RunLengthFormat::kRle8
           : compression == Compression::kRle4 ? RunLengthFormat::kRle4
                                               : RunLengthFormat::kRle24;
}

// Whether the compression can store pixels of this depth.
bool FitsDepth(Compression compression, int depth) {
    switch (compression) {
        case Compression::kNone:
            return true;
        case Compression::kRle8:
            return depth == 8;
        case Compression::kRle4:
            return depth == 4;
        case Compression::kRle24:
            return depth == 24;
        case Compression::kBitFields:
        case Compression::kAlphaBitFields:
            return depth == 16 || depth == 32;
        default:
            return false;
    }
}

bool IsReadableDepth(int depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 ||
           depth == 32;
}

// Reads the two records and what they describe from the first bytes of a file
// (no more than 54 are looked at). False, with the result set, when the file
// is not a BMP file or ends too soon to say what it holds.
bool ReadHeaderRecords(std::span<const std::uint8_t> head, const ReadPolicy& policy,
                       BmpReadReport& r) {
    const std::size_t size = head.size();
    // A file shorter than the signature fails as a short header.
    DecodeHeaders(head, r.file, r.info);
    if (size >= 2 && r.file.bfType != kBmpSignature) {
        r.result = ReadResult::kNotBmp;
        return false;
    }
    // Read as the 40-byte layout, the file holds both records whole or none.
    if (size < kFileHeaderSize + 4 || (!policy.headerVariants && size < kHeadersSize)) {
        r.result = ReadResult::kTruncatedHeader;
        return false;
    }
    const std::uint32_t biSize = r.info.biSize;
    r.headerKind = KindOfHeader(biSize, policy);

    if (r.headerKind == HeaderKind::kOs2Core) {
        if (size < kOs2CoreHeadersEnd) {
            r.result = ReadResult::kTruncatedHeader;
            return false;
        }
        const std::uint8_t* core = head.data() + kFileHeaderSize;
        BitmapInfoHeader info;
        info.biSize = biSize;
        info.biWidth = LoadLittle16(core + 4);
        info.biHeight = LoadLittle16(core + 6);
        info.biPlanes = LoadLittle16(core + 8);
        info.biBitCount = LoadLittle16(core + 10);
        info.biXPelsPerMeter = 0;
        info.biYPelsPerMeter = 0;
        r.info = info;
    } else {
        // The fields of a 40-byte header; an OS/2 2.x header may stop short
        // of them, and the fields it lacks are 0.
        const std::uint32_t fieldBytes = r.headerKind == HeaderKind::kOs2V2
                                             ? std::min<std::uint32_t>(biSize, kInfoHeaderSize)
                                             : std::uint32_t{kInfoHeaderSize};
        if (size < kFileHeaderSize + fieldBytes) {
            r.result = ReadResult::kTruncatedHeader;
            return false;
        }
        if (fieldBytes < kInfoHeaderSize) {
            BitmapInfoHeader zero;
            zero.biPlanes = 0;
            zero.biXPelsPerMeter = 0;
            zero.biYPelsPerMeter = 0;
            BitmapFileHeader file;
            r.info = zero;
            DecodeHeaders(head.first(kFileHeaderSize + fieldBytes), file, r.info);
        }
    }

    r.compression = r.headerKind == HeaderKind::kOs2Core
                        ? Compression::kNone
                        : KindOfCompression(r.headerKind, r.info.biCompression);
    r.bitsPerPixel = r.info.biBitCount;
    r.width = r.info.biWidth;
    r.topDown = policy.topDown && r.info.biHeight < 0;
    r.height = r.topDown ? (r.info.biHeight == INT32_MIN ? 0 : -r.info.biHeight) : r.info.biHeight;
    return true;
}

// The policy's verdict on headers that were read: the first refusal, in the
// order compression, depth, size, limits.
ReadResult CheckHeaders(const BmpReadReport& r, const ReadPolicy& policy) {
    switch (r.compression) {
        case Compression::kHuffman:
        case Compression::kJpeg:
        case Compression::kPng:
        case Compression::kUnknown:
            return ReadResult::kUnsupportedCompression;
        default:
            break;
    }
    if (!policy.runLength && IsRunLength(r.compression)) {
        return ReadResult::kUnsupportedCompression;
    }
    if (!policy.wideBitFields &&
        (r.compression == Compression::kAlphaBitFields ||
         (r.compression == Compression::kBitFields && r.bitsPerPixel != 16))) {
        return ReadResult::kUnsupportedCompression;
    }
    if (!IsReadableDepth(r.bitsPerPixel) || (r.bitsPerPixel == 2 && !policy.twoBitPixels)) {
        return ReadResult::kUnsupportedDepth;
    }
    if (!FitsDepth(r.compression, r.bitsPerPixel)) return ReadResult::kUnsupportedCompression;
    if (r.width < 1 || r.height < 1) return ReadResult::kBadDimensions;
    if (r.topDown && IsRunLength(r.compression)) return ReadResult::kTopDownRunLength;
    if (!CheckedRowBytes(r.width, r.height, r.bitsPerPixel)) return ReadResult::kTooLarge;
    return ReadResult::kOk;
}

// Where the sections of the file lie, as offsets from its start. Offsets are
// 64-bit: they are sums of 32-bit fields.
struct Sections {
    std::uint64_t headerEnd = 0;  // end of the info header as its size field says
    std::uint64_t paletteEnd = 0;
    std::uint64_t masksEnd = 0;  // masks stored after a 40-byte header
    std::uint64_t pixelStart = 0;
};

// How far a read goes.
enum class Depth {
    kPixels,   // the whole image
    kLayout,   // the headers and sections: the bitmap is one row tall
    kInspect,  // the layout, and what of the pixel data the file holds
};

class Decoder {
  public:
    // Short of kPixels, Read stops short of the pixels: the bitmap is one
    // row tall and Layout() says where the rows lie.
    Decoder(ByteSource& source, const ReadPolicy& policy, Bitmap& bitmap,
            const ReadOptions& options, Depth depth = Depth::kPixels)
        : source_(source), policy_(policy), bitmap_(bitmap), options_(options), depth_(depth) {}

    BmpReadReport Read();
    RowLayout Layout() const { return {sections_.pixelStart, rowBytes_}; }

  private:
    BmpReadReport& Refuse(ReadResult why) {
        report_.result = why;
        if (why != ReadResult::kNotBmp) {
            bitmap_.SetSize(1, 1);
            bitmap_.SetBitDepth(1);
        }
        return report_;
    }
    void ReadMasks();
    void ReadPalette(std::uint64_t offset, std::uint32_t entryBytes);
    void PlaceSections();
    bool DecodeRows();
    void DecodeRunLength();
    void InspectPixelData();
    void NoteRunLengthEnd(const RunLengthOutcome& outcome);
    void NoteMissingPart(std::uint64_t needed);
    void NoteEnd(std::uint64_t size, std::uint64_t needed);
    // Where the stored rows end.
    std::uint64_t PixelEnd() const {
        return sections_.pixelStart +
               static_cast<std::uint64_t>(report_.height) * std::uint64_t{rowBytes_};
    }

    ByteSource& source_;
    const ReadPolicy& policy_;
    Bitmap& bitmap_;
    const ReadOptions& options_;
    Depth depth_;
    BmpReadReport report_;
    Sections sections_;
    std::uint32_t rowBytes_ = 0;
};

// The bit-field masks: those of the header, or those after a 40-byte header,
// the alpha mask only where the header has room for it or the compression
// names it. At 16 bits only their low halves count.
void Decoder::ReadMasks() {
    BmpReadReport& r = report_;
    if (!IsBitFields(r.compression)) return;
    r.hasMasks = true;
    const std::span<const std::uint8_t> stored = source_.Window(kHeadersSize, 16);
    const auto maskAt = [stored](std::size_t offset) -> std::uint32_t {
        if (offset + 4 > stored.size()) return 0;
        return LoadLittle32(stored.data() + offset);
    };
    const std::uint32_t biSize = r.info.biSize;
    const bool masksInHeader = biSize >= kInfoHeaderV3Size && r.headerKind == HeaderKind::kWindows;
    const bool alphaInHeader = masksInHeader && biSize >= kInfoHeaderV3AlphaSize;
    const bool alphaAfterHeader = !masksInHeader && r.compression == Compression::kAlphaBitFields;
    const bool alpha =
        (alphaInHeader || alphaAfterHeader) && (r.bitsPerPixel != 16 || policy_.sixteenBitAlpha);
    const int count = alpha ? 4 : 3;
    if (r.bitsPerPixel == 16) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
            r.masks[i] = maskAt(4 * i) & 0xFFFF;
        // A mask cut by the end of the file matters only to pixels that
        // cannot have arrived; the 5-5-5 value it would keep is shown.
        for (std::size_t i = 0; i < 3; ++i) {
            if (4 * (i + 1) > stored.size()) r.masks[i] = kDefaultSixteenBitMasks[i];
        }
        sections_.masksEnd =
            kHeadersSize + (alphaAfterHeader ? 4 * static_cast<unsigned>(count)
                                             : static_cast<unsigned>(kBitFieldsMasksSize));
        return;
    }
    for (int i = 0; i < count; ++i)
        r.masks[static_cast<std::size_t>(i)] = maskAt(4 * static_cast<std::size_t>(i));
    if (!masksInHeader) sections_.masksEnd = kHeadersSize + 4 * static_cast<unsigned>(count);
}

// Reads the colour table: as many entries as fit between `offset` and the
// pixel offset, at most 2^depth (the entry count comes from the pixel offset
// alone; biClrUsed is not trusted); an entry cut by the end of the file keeps
// the rest of its default colour; every later entry of the bitmap's palette is
// white with alpha 0.
void Decoder::ReadPalette(std::uint64_t offset, std::uint32_t entryBytes) {
    BmpReadReport& r = report_;
    const std::uint32_t offBits = r.file.bfOffBits;
    const int described = 1 << r.bitsPerPixel;
    const int stored = SignedDifference(offBits, static_cast<std::uint32_t>(offset)) /
                       static_cast<int>(entryBytes);
    const int count = std::clamp(stored, 0, described);
    r.paletteEntries = count;
    const std::span<const std::uint8_t> table =
        source_.Window(offset, static_cast<std::size_t>(count) * entryBytes);
    for (int i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * entryBytes;
        if (at >= table.size()) break;
        const std::uint8_t* entry = table.data() + at;
        const std::size_t arrived = std::min<std::size_t>(entryBytes, table.size() - at);
        BgraPixel& colour = bitmap_.palette[static_cast<std::size_t>(i)];
        std::uint8_t* channels = &colour.blue;
        static_assert(sizeof(BgraPixel) == 4);
        for (std::size_t k = 0; k < arrived; ++k)
            channels[k] = entry[k];
        if (entryBytes == 3 && arrived == 3) colour.alpha = 0;
    }
    for (int i = count; i < bitmap_.NumberOfColors(); ++i)
        bitmap_.palette[static_cast<std::size_t>(i)] = kTransparentWhite;
    sections_.paletteEnd = offset + static_cast<std::uint64_t>(count) * entryBytes;
    // The pixels follow a full table, however many entries were stored; a
    // pixel offset inside the table puts them straight after the entries read.
    const std::uint64_t fullTable = offset + (std::uint64_t{entryBytes} << r.bitsPerPixel);
    const std::int32_t gap = SignedDifference(offBits, static_cast<std::uint32_t>(fullTable));
    sections_.pixelStart = sections_.paletteEnd + static_cast<std::uint64_t>(std::max(gap, 0));
}

// Where the pixel data starts: after the colour table, or for the depths
// without one at the pixel offset, but never before the sections read first.
void Decoder::PlaceSections() {
    const BmpReadReport& r = report_;
    if (IsIndexedDepth(r.bitsPerPixel) || r.bitsPerPixel == 2) {
        std::uint64_t paletteOffset = kHeadersSize;
        if (r.headerKind == HeaderKind::kOs2Core) {
            paletteOffset = kOs2CoreHeadersEnd;
        } else if (r.headerKind == HeaderKind::kOs2V2 ||
                   HasPaletteAfterLongerHeader(r.info.biSize)) {
            paletteOffset = sections_.headerEnd;
        }
        ReadPalette(paletteOffset, r.headerKind == HeaderKind::kOs2Core ? 3 : 4);
        return;
    }
    // OS/2 headers put the pixels after themselves; Windows headers at 54 at
    // the earliest, after the masks of a 40-byte header.
    std::uint64_t base = kHeadersSize;
    if (r.headerKind == HeaderKind::kOs2Core || r.headerKind == HeaderKind::kOs2V2) {
        base = sections_.headerEnd;
    }
    base = std::max(base, sections_.masksEnd);
    const std::int32_t gap = SignedDifference(r.file.bfOffBits, static_cast<std::uint32_t>(base));
    sections_.pixelStart = base + static_cast<std::uint64_t>(std::max(gap, 0));
}

// Records which part of the file the end falls in, when it falls before
// `needed`, the end of everything the headers describe.
void Decoder::NoteMissingPart(std::uint64_t needed) {
    NoteEnd(source_.SizeUpTo(needed), needed);
}

// The same for a file of `size` bytes; for the stored rows, also how many of
// them the file holds whole.
void Decoder::NoteEnd(std::uint64_t size, std::uint64_t needed) {
    BmpReadReport& r = report_;
    if (size >= needed) return;
    r.damage = Damage::kFileEnds;
    if (size < sections_.headerEnd) {
        r.endsIn = FilePart::kHeader;
    } else if (size < sections_.paletteEnd) {
        r.endsIn = FilePart::kPalette;
    } else if (size < sections_.masksEnd) {
        r.endsIn = FilePart::kMasks;
    } else if (size < sections_.pixelStart) {
        r.endsIn = FilePart::kGap;
    } else {
        r.endsIn = FilePart::kPixelData;
    }
}

// Decodes the stored rows a band at a time: the whole image at once from
// memory, and from a stream bands of about kBandBytes, each read with one
// call. Rows that never arrive keep the fill (at 16 bits, the last value read).
// False when there is no memory for a band of one row.
bool Decoder::DecodeRows() {
    BmpReadReport& r = report_;
    const std::uint64_t start = sections_.pixelStart;
    const int rows = r.height;
    int bandRows = rows;
    if (!source_.InMemory()) {
        bandRows = BandRows(rowBytes_, rows);
        if (!source_.Reserve(static_cast<std::size_t>(bandRows) * rowBytes_)) {
            bandRows = 1;
            if (!source_.Reserve(rowBytes_)) return false;
        }
    }
    const auto gridRow = [&](int stored) { return r.topDown ? stored : rows - 1 - stored; };
    const auto width = static_cast<std::size_t>(r.width);

    // At 16 bits every row is decoded, one after the other: after the end of
    // the file each pixel repeats the last value read.
    const StoredRowDecoder rowDecoder(r);
    const std::optional<SixteenBitDecoder>& sixteen = rowDecoder.Sixteen();
    std::uint32_t value = 0;

    // Each other row decodes on its own, so a band's rows are split over the threads.
    const auto decodeBand = [&](std::span<const std::uint8_t> band, int first, int count) {
        ForEachRange(count, r.width, [&](std::int64_t begin, std::int64_t end) {
            for (auto i = static_cast<int>(begin); i < static_cast<int>(end); ++i) {
                rowDecoder.Decode(band.subspan(static_cast<std::size_t>(i) * rowBytes_, rowBytes_),
                                  bitmap_, gridRow(first + i));
            }
        });
    };

    int arrived = 0;
    for (int first = 0; first < rows; first += bandRows) {
        const int wanted = std::min(bandRows, rows - first);
        const std::span<const std::uint8_t> band =
            source_.Window(start + static_cast<std::uint64_t>(first) * rowBytes_,
                           static_cast<std::size_t>(wanted) * rowBytes_);
        const int whole = static_cast<int>(band.size() / rowBytes_);
        arrived += whole;
        if (sixteen) {
            for (int i = 0; i < wanted; ++i) {
                const std::size_t at = static_cast<std::size_t>(i) * rowBytes_;
                const std::size_t got =
                    band.size() > at ? std::min<std::size_t>(band.size() - at, rowBytes_) : 0;
                BgraPixel* out =
                    bitmap_.pixels.data() + static_cast<std::size_t>(gridRow(first + i)) * width;
                sixteen->DecodeRow(band.data() + (got > 0 ? at : 0), got, out, width, value);
            }
        } else {
            decodeBand(band, first, whole);
        }
        if (whole < wanted && !sixteen) break;
    }
    r.rowsArrived = arrived;
    NoteMissingPart(start + static_cast<std::uint64_t>(rows) * rowBytes_);
    return true;
}

// What of the pixel data the file holds, with no image to decode it into: the
// size of a file tells where stored rows end, and a run-length stream is
// walked to its end.
void Decoder::InspectPixelData() {
    BmpReadReport& r = report_;
    const std::uint64_t start = sections_.pixelStart;
    if (!IsRunLength(r.compression)) {
        const std::uint64_t needed = PixelEnd();
        const std::optional<std::uint64_t> known = source_.KnownSize();
        const std::uint64_t size = known ? *known : source_.SizeUpTo(needed);
        NoteEnd(size, needed);
        r.rowsArrived = size > start ? static_cast<int>(std::min<std::uint64_t>(
                                           (size - start) / rowBytes_, std::uint64_t(r.height)))
                                     : 0;
        return;
    }
    const std::span<const std::uint8_t> stream = source_.Rest(start);
    if (stream.empty()) {
        NoteMissingPart(start + 1);
        r.rowsArrived = 0;
        return;
    }
    NoteRunLengthEnd(WalkRunLength(RunLengthFormatOf(r.compression), stream, bitmap_, r.height));
}

void Decoder::DecodeRunLength() {
    BmpReadReport& r = report_;
    // Pixels the stream never sets take palette entry 0 (black for 24 bits).
    const BgraPixel fill =
        r.compression == Compression::kRle24 ? BgraPixel{0, 0, 0, 0} : bitmap_.palette[0];
    std::fill(bitmap_.pixels.begin(), bitmap_.pixels.end(), fill);
    const std::uint64_t start = sections_.pixelStart;
    const std::span<const std::uint8_t> stream = source_.Rest(start);
    if (stream.empty()) {
        // Nothing of the stream arrived: the file ends before or at its start.
        NoteMissingPart(start + 1);
        r.rowsArrived = 0;
        return;
    }
    NoteRunLengthEnd(bmpfx::DecodeRunLength(RunLengthFormatOf(r.compression), stream, bitmap_));
}

void Decoder::NoteRunLengthEnd(const RunLengthOutcome& outcome) {
    BmpReadReport& r = report_;
    r.rowsArrived = outcome.rowsArrived;
    switch (outcome.end) {
        case RunLengthOutcome::End::kEndOfBitmap:
            break;
        case RunLengthOutcome::End::kCut:
            r.damage = Damage::kStreamCut;
            r.endsIn = FilePart::kPixelData;
            break;
        case RunLengthOutcome::End::kNoEndOfBitmap:
            r.damage = Damage::kNoEndOfBitmap;
            r.endsIn = FilePart::kPixelData;
            break;
    }
}

BmpReadReport Decoder::Read() {
    report_ = ReadBmpHeaders(source_, policy_, options_.maxPixels);
    BmpReadReport& r = report_;
    switch (r.result) {
        case ReadResult::kNotBmp:
        case ReadResult::kCannotOpen:
        case ReadResult::kTruncatedHeader:
            return Refuse(r.result);
        default:
            break;
    }
    // Taken before the checks, so a refused file still leaves its resolution.
    bitmap_.xPelsPerMeter = r.info.biXPelsPerMeter;
    bitmap_.yPelsPerMeter = r.info.biYPelsPerMeter;
    if (r.result != ReadResult::kOk) return Refuse(r.result);

    sections_.headerEnd = r.headerKind == HeaderKind::kOs2Core ? kOs2CoreHeadersEnd
                          : r.headerKind == HeaderKind::kOther
                              ? kHeadersSize
                              : std::uint64_t{kFileHeaderSize} + r.info.biSize;
    ReadMasks();
    if (r.hasMasks && r.bitsPerPixel == 32 && !BitFieldsDecoder::Make(r.masks)) {
        return Refuse(ReadResult::kBadBitFields);
    }

    // 2-bit files are held at 4 bits; run-length and bit-field files at their depth.
    const int heldDepth = r.bitsPerPixel == 2 ? 4 : r.bitsPerPixel;
    rowBytes_ = *CheckedRowBytes(r.width, r.height, r.bitsPerPixel);
    if (!bitmap_.SetBitDepth(heldDepth)) return Refuse(ReadResult::kTooLarge);
    PlaceSections();
    if (depth_ != Depth::kPixels) {
        if (!bitmap_.SetSize(r.width, 1)) return Refuse(ReadResult::kTooLarge);
        if (depth_ == Depth::kInspect) InspectPixelData();
        if (source_.OutOfMemory()) return Refuse(ReadResult::kTooLarge);
        if (r.Damaged() && !options_.allowTruncated) return Refuse(ReadResult::kDamaged);
        if (depth_ == Depth::kInspect && !r.Damaged()) r.rowsArrived = r.height;
        return r;
    }
    // Stored rows that the file cannot hold, whole files asked for: refused
    // before the image is allocated.
    const std::optional<std::uint64_t> size = source_.KnownSize();
    if (!options_.allowTruncated && !IsRunLength(r.compression) && size && *size < PixelEnd()) {
        InspectPixelData();
        return Refuse(ReadResult::kDamaged);
    }
    if (!bitmap_.SetSize(r.width, r.height)) return Refuse(ReadResult::kTooLarge);
    if (IsRunLength(r.compression)) {
        DecodeRunLength();
    } else if (!DecodeRows()) {
        return Refuse(ReadResult::kTooLarge);
    }
    if (source_.OutOfMemory()) return Refuse(ReadResult::kTooLarge);
    if (r.Damaged() && !options_.allowTruncated) return Refuse(ReadResult::kDamaged);
    if (!r.Damaged()) r.rowsArrived = r.height;
    return r;
}

}  // namespace

BmpReadReport ReadBmpHeaders(ByteSource& source, const ReadPolicy& policy, std::int64_t maxPixels) {
    BmpReadReport r;
    r.pixelLimit = std::clamp<std::int64_t>(maxPixels, 1, kMaxPixels);
    const std::span<const std::uint8_t> head = source.Window(0, kHeadersSize);
    if (!ReadHeaderRecords(head, policy, r)) {
        // A folder opens like a file on some systems and fails at the first read.
        if (r.result == ReadResult::kTruncatedHeader && source.ReadFailed()) {
            r.result = ReadResult::kCannotOpen;
        }
        if (r.result == ReadResult::kNotBmp) return r;
    } else {
        r.result = CheckHeaders(r, policy);
        if (r.result == ReadResult::kOk && std::int64_t{r.width} * r.height > r.pixelLimit) {
            r.result = ReadResult::kTooLarge;
        }
    }
    // What the exports' reader makes of the same headers.
    BmpReadReport strict;
    r.strictReaderAccepts = ReadHeaderRecords(head, kStrictPolicy, strict) &&
                            CheckHeaders(strict, kStrictPolicy) == ReadResult::kOk;
    return r;
}

BmpReadReport DecodeBmp(ByteSource& source, const ReadPolicy& policy, Bitmap& bitmap,
                        const ReadOptions& options) {
    return Decoder(source, policy, bitmap, options).Read();
}

BmpReadReport InspectBmp(ByteSource& source, const ReadOptions& options) {
    Bitmap shape;
    return Decoder(source, kWidePolicy, shape, options, Depth::kInspect).Read();
}

BmpReadReport DecodeBmpLayout(ByteSource& source, const ReadPolicy& policy, Bitmap& bitmap,
                              RowLayout& layout) {
    const ReadOptions options;
    Decoder decoder(source, policy, bitmap, options, Depth::kLayout);
    const BmpReadReport report = decoder.Read();
    layout = decoder.Layout();
    return report;
}

StoredRowDecoder::StoredRowDecoder(const BmpReadReport& report)
    : bitsPerPixel_(report.bitsPerPixel) {
    if (bitsPerPixel_ == 16) {
        std::array<std::uint32_t, 3> masks = kDefaultSixteenBitMasks;
        if (report.hasMasks) std::copy_n(report.masks.begin(), 3, masks.begin());
        sixteen_.emplace(masks, report.hasMasks ? report.masks[3] : 0);
    }
    if (bitsPerPixel_ == 32 && report.hasMasks) bitFields_ = BitFieldsDecoder::Make(report.masks);
}

void StoredRowDecoder::Decode(std::span<const std::uint8_t> row, Bitmap& bitmap, int y) const {
    const auto width = static_cast<std::size_t>(bitmap.width);
    BgraPixel* const out = bitmap.pixels.data() + static_cast<std::size_t>(y) * width;
    if (bitFields_) {
        bitFields_->DecodeRow(row.data(), out, width);
        return;
    }
    switch (bitsPerPixel_) {
        case 1:
            bitmap.ReadRow1(row, y);
            break;
        case 2:
            ReadTwoBitRow(bitmap, row, y);
            break;
        case 4:
            bitmap.ReadRow4(row, y);
            break;
        case 8:
            bitmap.ReadRow8(row, y);
            break;
        case 16: {
            // The whole row is there, so no value passes to the next.
            std::uint32_t value = 0;
            sixteen_->DecodeRow(row.data(), row.size(), out, width, value);
            break;
        }
        case 24:
            DecodeFreshRow24(row.data(), out, width);
            break;
        default:
            bitmap.ReadRow32(row, y);
            break;
    }
}

}  // namespace bmpfx
