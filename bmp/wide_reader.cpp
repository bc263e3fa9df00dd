// The wide reader: the header variants, where each section of the file lies,
// and the decoder for each way of storing pixels.
#include <bmpfx/bmp/wide_reader.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bit_fields.h"
#include "bmp/stream_io.h"
#include "bmp/strict_checks.h"
#include "header_layout.h"
#include "little_endian.h"
#include "parallel/for_each_range.h"
#include "row_codecs.h"
#include "run_length.h"
#include "sixteen_bit.h"
#include "support/files.h"
#include "support/whole_file.h"

namespace bmpfx {
namespace {

constexpr std::size_t kOs2CoreHeadersEnd = kFileHeaderSize + kOs2CoreHeaderSize;  // 26

HeaderKind KindOfHeader(std::uint32_t biSize) {
    if (biSize == kInfoHeaderSize || HasPaletteAfterLongerHeader(biSize)) {
        return HeaderKind::kWindows;
    }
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

// Where the sections of the file lie, as offsets from its start. Offsets are
// 64-bit: they are sums of 32-bit fields.
struct Sections {
    std::uint64_t headerEnd = 0;  // end of the info header as its size field says
    std::uint64_t paletteEnd = 0;
    std::uint64_t masksEnd = 0;  // masks stored after a 40-byte header
    std::uint64_t pixelStart = 0;
};

class WideReader {
  public:
    WideReader(std::span<const std::uint8_t> bytes, Bitmap& bitmap)
        : bytes_(bytes), bitmap_(bitmap) {}

    BmpReadReport Read();

  private:
    BmpReadReport& Refuse(ReadResult why) {
        report_.result = why;
        if (why != ReadResult::kNotBmp) {
            bitmap_.SetSize(1, 1);
            bitmap_.SetBitDepth(1);
        }
        return report_;
    }
    bool ReadHeaders();
    ReadResult CheckHeaders();
    void ReadMasks();
    void ReadPalette(std::uint64_t offset, std::uint32_t entryBytes);
    void PlaceSections();
    void DecodeRows();
    void DecodeRunLength();
    void NoteMissingPart(std::uint64_t needed);

    std::span<const std::uint8_t> bytes_;
    Bitmap& bitmap_;
    BmpReadReport report_;
    Sections sections_;
    std::uint32_t offBits_ = 0;
    std::uint32_t rowBytes_ = 0;
};

// The two records, the header kind and the image's description. False, with
// the result set, when the file is not a BMP file or ends too soon to say
// what it holds.
bool WideReader::ReadHeaders() {
    BmpReadReport& r = report_;
    const std::size_t size = bytes_.size();
    // A file shorter than the signature fails as a short header, as with the strict reader.
    DecodeHeaders(bytes_, r.file, r.info);
    if (size >= 2 && r.file.bfType != kBmpSignature) {
        r.result = ReadResult::kNotBmp;
        return false;
    }
    offBits_ = r.file.bfOffBits;
    r.strictReaderAccepts =
        size >= kHeadersSize && CheckStrictHeaders(r.file, r.info) == ReadResult::kOk;
    if (size < kFileHeaderSize + 4) {
        Refuse(ReadResult::kTruncatedHeader);
        return false;
    }
    const std::uint32_t biSize = r.info.biSize;
    r.headerKind = KindOfHeader(biSize);

    if (r.headerKind == HeaderKind::kOs2Core) {
        if (size < kOs2CoreHeadersEnd) {
            Refuse(ReadResult::kTruncatedHeader);
            return false;
        }
        const std::uint8_t* core = bytes_.data() + kFileHeaderSize;
        BitmapInfoHeader info;
        info.biSize = biSize;
        info.biWidth = LoadLittle16(core + 4);
        info.biHeight = LoadLittle16(core + 6);
        info.biPlanes = LoadLittle16(core + 8);
        info.biBitCount = LoadLittle16(core + 10);
        info.biXPelsPerMeter = 0;
        info.biYPelsPerMeter = 0;
        r.info = info;
        sections_.headerEnd = kOs2CoreHeadersEnd;
    } else {
        // The fields of a 40-byte header; an OS/2 2.x header may stop short
        // of them, and the fields it lacks are 0.
        const std::uint32_t fieldBytes = r.headerKind == HeaderKind::kOs2V2
                                             ? std::min<std::uint32_t>(biSize, kInfoHeaderSize)
                                             : std::uint32_t{kInfoHeaderSize};
        if (size < kFileHeaderSize + fieldBytes) {
            Refuse(ReadResult::kTruncatedHeader);
            return false;
        }
        if (fieldBytes < kInfoHeaderSize) {
            BitmapInfoHeader zero;
            zero.biPlanes = 0;
            zero.biXPelsPerMeter = 0;
            zero.biYPelsPerMeter = 0;
            std::vector<std::uint8_t> stored(bytes_.begin(),
                                             bytes_.begin() + kFileHeaderSize + fieldBytes);
            BitmapFileHeader file;
            r.info = zero;
            DecodeHeaders(stored, file, r.info);
        }
        sections_.headerEnd = r.headerKind == HeaderKind::kOther
                                  ? kHeadersSize
                                  : std::uint64_t{kFileHeaderSize} + biSize;
    }

    r.compression = r.headerKind == HeaderKind::kOs2Core
                        ? Compression::kNone
                        : KindOfCompression(r.headerKind, r.info.biCompression);
    r.bitsPerPixel = r.info.biBitCount;
    r.width = r.info.biWidth;
    r.topDown = r.info.biHeight < 0;
    r.height = r.topDown ? (r.info.biHeight == INT32_MIN ? 0 : -r.info.biHeight) : r.info.biHeight;

    // Taken before the checks, so a refused file still leaves its resolution.
    bitmap_.xPelsPerMeter = r.info.biXPelsPerMeter;
    bitmap_.yPelsPerMeter = r.info.biYPelsPerMeter;
    return true;
}

ReadResult WideReader::CheckHeaders() {
    const BmpReadReport& r = report_;
    switch (r.compression) {
        case Compression::kHuffman:
        case Compression::kJpeg:
        case Compression::kPng:
        case Compression::kUnknown:
            return ReadResult::kUnsupportedCompression;
        default:
            break;
    }
    if (!IsReadableDepth(r.bitsPerPixel)) return ReadResult::kUnsupportedDepth;
    if (!FitsDepth(r.compression, r.bitsPerPixel)) return ReadResult::kUnsupportedCompression;
    if (r.width < 1 || r.height < 1) return ReadResult::kBadDimensions;
    if (r.topDown && IsRunLength(r.compression)) return ReadResult::kTopDownRunLength;
    const std::optional<std::uint32_t> rowBytes =
        CheckedRowBytes(r.width, r.height, r.bitsPerPixel);
    if (!rowBytes) return ReadResult::kTooLarge;
    return ReadResult::kOk;
}

// The bit-field masks: those of the header, or those after a 40-byte header,
// the alpha mask only where the header has room for it or the compression
// names it. At 16 bits only their low halves count, as the strict reader
// takes the colour masks.
void WideReader::ReadMasks() {
    BmpReadReport& r = report_;
    if (!IsBitFields(r.compression)) return;
    r.hasMasks = true;
    const auto maskAt = [this](std::uint64_t offset) -> std::uint32_t {
        if (offset + 4 > bytes_.size()) return 0;
        return LoadLittle32(bytes_.data() + offset);
    };
    const std::uint32_t biSize = r.info.biSize;
    const bool masksInHeader = biSize >= kInfoHeaderV3Size && r.headerKind == HeaderKind::kWindows;
    const bool alphaInHeader = masksInHeader && biSize >= kInfoHeaderV3AlphaSize;
    const bool alphaAfterHeader = !masksInHeader && r.compression == Compression::kAlphaBitFields;
    const int count = alphaInHeader || alphaAfterHeader ? 4 : 3;
    if (r.bitsPerPixel == 16) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
            r.masks[i] = maskAt(kHeadersSize + 4 * i) & 0xFFFF;
        // A mask cut by the end of the file matters only to pixels that
        // cannot have arrived; the 5-5-5 value it would keep is shown.
        for (std::size_t i = 0; i < 3; ++i) {
            if (kHeadersSize + 4 * (i + 1) > bytes_.size()) r.masks[i] = kDefaultSixteenBitMasks[i];
        }
        sections_.masksEnd =
            kHeadersSize + (alphaAfterHeader ? 4 * static_cast<unsigned>(count)
                                             : static_cast<unsigned>(kBitFieldsMasksSize));
        return;
    }
    for (int i = 0; i < count; ++i)
        r.masks[static_cast<std::size_t>(i)] = maskAt(kHeadersSize + 4 * static_cast<unsigned>(i));
    if (!masksInHeader) sections_.masksEnd = kHeadersSize + 4 * static_cast<unsigned>(count);
}

// Reads the colour table as the strict reader does: as many entries as fit
// between `offset` and the pixel offset, at most 2^depth; an entry cut by the
// end of the file keeps the rest of its default colour; every later entry of
// the bitmap's palette is white with alpha 0.
void WideReader::ReadPalette(std::uint64_t offset, std::uint32_t entryBytes) {
    BmpReadReport& r = report_;
    const int described = 1 << r.bitsPerPixel;
    const int stored = SignedDifference(offBits_, static_cast<std::uint32_t>(offset)) /
                       static_cast<int>(entryBytes);
    const int count = std::clamp(stored, 0, described);
    r.paletteEntries = count;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t at = offset + static_cast<std::uint64_t>(i) * entryBytes;
        if (at >= bytes_.size()) break;
        const std::uint8_t* entry = bytes_.data() + at;
        const std::size_t arrived = std::min<std::uint64_t>(entryBytes, bytes_.size() - at);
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
    const std::int32_t gap = SignedDifference(offBits_, static_cast<std::uint32_t>(fullTable));
    sections_.pixelStart = sections_.paletteEnd + static_cast<std::uint64_t>(std::max(gap, 0));
}

// Where the pixel data starts, for the depths without a palette: at the pixel
// offset, but never before the sections the strict reader reads first.
void WideReader::PlaceSections() {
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
    const std::int32_t gap = SignedDifference(offBits_, static_cast<std::uint32_t>(base));
    sections_.pixelStart = base + static_cast<std::uint64_t>(std::max(gap, 0));
}

// Records which part of the file the end falls in, when it falls before
// `needed`, the end of everything the headers describe.
void WideReader::NoteMissingPart(std::uint64_t needed) {
    BmpReadReport& r = report_;
    const std::uint64_t size = bytes_.size();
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

void WideReader::DecodeRows() {
    BmpReadReport& r = report_;
    const std::uint64_t start = sections_.pixelStart;
    const std::uint64_t rows = static_cast<std::uint64_t>(r.height);
    NoteMissingPart(start + rows * rowBytes_);
    const std::uint64_t available = bytes_.size() > start ? bytes_.size() - start : 0;
    const std::uint64_t whole = std::min<std::uint64_t>(available / rowBytes_, rows);
    r.rowsArrived = static_cast<int>(whole);
    const auto rowAt = [&](std::uint64_t stored) {
        return bytes_.subspan(static_cast<std::size_t>(start + stored * rowBytes_), rowBytes_);
    };
    const auto gridRow = [&](std::uint64_t stored) {
        return r.topDown ? static_cast<int>(stored) : r.height - 1 - static_cast<int>(stored);
    };
    const auto width = static_cast<std::size_t>(r.width);

    if (r.bitsPerPixel == 16) {
        // Every row is decoded, as the strict reader does: after the end of
        // the file each pixel repeats the last value read.
        std::array<std::uint32_t, 3> masks = kDefaultSixteenBitMasks;
        if (r.hasMasks) std::copy_n(r.masks.begin(), 3, masks.begin());
        const SixteenBitDecoder decoder(masks, r.hasMasks ? r.masks[3] : 0);
        std::uint32_t value = 0;
        for (std::uint64_t stored = 0; stored < rows; ++stored) {
            const std::uint64_t at = start + stored * rowBytes_;
            const std::uint64_t got =
                bytes_.size() > at ? std::min<std::uint64_t>(bytes_.size() - at, rowBytes_) : 0;
            BgraPixel* out =
                bitmap_.pixels.data() + static_cast<std::size_t>(gridRow(stored)) * width;
            decoder.DecodeRow(bytes_.data() + (got > 0 ? at : 0), static_cast<std::size_t>(got),
                              out, width, value);
        }
        return;
    }
    // Each row decodes on its own, so the rows that arrived are split over the
    // threads.
    const auto eachRow = [&](auto&& decode) {
        ForEachRange(static_cast<std::int64_t>(whole), r.width,
                     [&](std::int64_t begin, std::int64_t end) {
                         for (auto stored = static_cast<std::uint64_t>(begin);
                              stored < static_cast<std::uint64_t>(end); ++stored)
                             decode(rowAt(stored), gridRow(stored));
                     });
    };
    if (r.bitsPerPixel == 32 && r.hasMasks) {
        const std::optional<BitFieldsDecoder> decoder = BitFieldsDecoder::Make(r.masks);
        eachRow([&](std::span<const std::uint8_t> row, int y) {
            decoder->DecodeRow(row.data(),
                               bitmap_.pixels.data() + static_cast<std::size_t>(y) * width, width);
        });
        return;
    }
    eachRow([&](std::span<const std::uint8_t> row, int y) {
        switch (r.bitsPerPixel) {
            case 1:
                bitmap_.ReadRow1(row, y);
                break;
            case 2:
                ReadTwoBitRow(bitmap_, row, y);
                break;
            case 4:
                bitmap_.ReadRow4(row, y);
                break;
            case 8:
                bitmap_.ReadRow8(row, y);
                break;
            case 24:
                bitmap_.ReadRow24(row, y);
                break;
            default:
                bitmap_.ReadRow32(row, y);
                break;
        }
    });
}

void WideReader::DecodeRunLength() {
    BmpReadReport& r = report_;
    // Pixels the stream never sets take palette entry 0 (black for 24 bits).
    const BgraPixel fill =
        r.compression == Compression::kRle24 ? BgraPixel{0, 0, 0, 0} : bitmap_.palette[0];
    std::fill(bitmap_.pixels.begin(), bitmap_.pixels.end(), fill);
    const std::uint64_t start = sections_.pixelStart;
    if (bytes_.size() <= start) {
        // Nothing of the stream arrived: the file ends before or at its start.
        NoteMissingPart(start + 1);
        r.rowsArrived = 0;
        return;
    }
    const RunLengthFormat format = r.compression == Compression::kRle8   ? RunLengthFormat::kRle8
                                   : r.compression == Compression::kRle4 ? RunLengthFormat::kRle4
                                                                         : RunLengthFormat::kRle24;
    const RunLengthOutcome outcome =
        bmpfx::DecodeRunLength(format, bytes_.subspan(static_cast<std::size_t>(start)), bitmap_);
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

BmpReadReport WideReader::Read() {
    if (!ReadHeaders()) return report_;
    const ReadResult verdict = CheckHeaders();
    if (verdict != ReadResult::kOk) return Refuse(verdict);
    ReadMasks();
    BmpReadReport& r = report_;
    if (r.hasMasks && r.bitsPerPixel == 32 && !BitFieldsDecoder::Make(r.masks)) {
        return Refuse(ReadResult::kBadBitFields);
    }

    // 2-bit files are held at 4 bits; run-length and bit-field files at their depth.
    const int heldDepth = r.bitsPerPixel == 2 ? 4 : r.bitsPerPixel;
    rowBytes_ = *CheckedRowBytes(r.width, r.height, r.bitsPerPixel);
    if (!bitmap_.SetBitDepth(heldDepth) || !bitmap_.SetSize(r.width, r.height)) {
        return Refuse(ReadResult::kTooLarge);
    }
    PlaceSections();
    r.result = ReadResult::kOk;
    if (IsRunLength(r.compression)) {
        DecodeRunLength();
    } else {
        DecodeRows();
    }
    if (!r.Damaged()) r.rowsArrived = r.height;
    return r;
}

const char* PartName(FilePart part) {
    switch (part) {
        case FilePart::kNothingMissing:
            return "nothing";
        case FilePart::kHeader:
            return "the info header";
        case FilePart::kPalette:
            return "the palette";
        case FilePart::kMasks:
            return "the bit-field masks";
        case FilePart::kGap:
            return "the gap before the pixel data";
        case FilePart::kPixelData:
            return "the pixel data";
    }
    return "the file";
}

}  // namespace

BmpReadReport ReadBmp(std::span<const std::uint8_t> bytes, Bitmap& bitmap) {
    return WideReader(bytes, bitmap).Read();
}

BmpReadReport ReadBmpFile(const char* path, Bitmap& bitmap) {
    BmpReadReport failed;
    const int fd = path != nullptr ? OpenReadOnly(path) : -1;
    WholeRead read;
    if (fd >= 0) {
        read = ReadWhole(fd, UINT64_MAX, RunSplit);
        CloseDescriptor(fd);
    }
    // A folder opens like a file and fails at the first read.
    if (fd < 0 || read.error != WholeReadError::kNone) {
        if (read.error == WholeReadError::kNoMemory) failed.result = ReadResult::kTooLarge;
        bitmap.SetSize(1, 1);
        bitmap.SetBitDepth(1);
        return failed;
    }
    return ReadBmp(read.bytes, bitmap);
}

std::string DescribeHeader(const BmpReadReport& report) {
    const std::string size = std::to_string(report.info.biSize) + " bytes)";
    switch (report.headerKind) {
        case HeaderKind::kNone:
            return "none";
        case HeaderKind::kOs2Core:
            return "OS/2 core (" + size;
        case HeaderKind::kWindows:
            return "Windows (" + size;
        case HeaderKind::kOs2V2:
            return "OS/2 2.x (" + size;
        case HeaderKind::kOther:
            return "unknown size, read as Windows (" + size;
    }
    return "unknown";
}

std::string DescribeCompression(const BmpReadReport& report) {
    switch (report.compression) {
        case Compression::kNone:
            return "none";
        case Compression::kRle8:
            return "RLE8";
        case Compression::kRle4:
            return "RLE4";
        case Compression::kBitFields:
            return "bit fields";
        case Compression::kAlphaBitFields:
            return "alpha bit fields";
        case Compression::kHuffman:
            return "OS/2 Huffman";
        case Compression::kJpeg:
            return "JPEG";
        case Compression::kRle24:
            return "OS/2 RLE24";
        case Compression::kPng:
            return "PNG";
        case Compression::kUnknown:
            break;
    }
    return "unknown (" + std::to_string(report.info.biCompression) + ")";
}

std::string DescribeRefusal(const BmpReadReport& report) {
    const std::string depth = std::to_string(report.bitsPerPixel) + " bits per pixel";
    switch (report.result) {
        case ReadResult::kOk:
            return "";
        case ReadResult::kUnsupportedCompression:
            switch (report.compression) {
                case Compression::kJpeg:
                    return "embedded JPEG image is not supported";
                case Compression::kPng:
                    return "embedded PNG image is not supported";
                case Compression::kHuffman:
                    return "OS/2 Huffman compression is not supported";
                case Compression::kUnknown:
                    return "unknown compression " + std::to_string(report.info.biCompression);
                default:
                    return "compression " + DescribeCompression(report) + " does not fit " + depth;
            }
        case ReadResult::kUnsupportedDepth:
            return "unsupported bit depth (" + depth + ")";
        case ReadResult::kBadDimensions:
            return "width or height below 1";
        default:
            return Describe(report.result);
    }
}

std::string DescribeDamage(const BmpReadReport& report) {
    const std::string rows = " (" + std::to_string(report.rowsArrived) + " of " +
                             std::to_string(report.height) + " rows)";
    switch (report.damage) {
        case Damage::kNone:
            return "";
        case Damage::kFileEnds:
        case Damage::kStreamCut:
            return std::string("file ends inside ") + PartName(report.endsIn) + rows;
        case Damage::kNoEndOfBitmap:
            return "run-length data has no end-of-bitmap code" + rows;
    }
    return "";
}

}  // namespace bmpfx
