// The wide reader: the decoder under the wide policy, from bytes in memory,
// and the phrases that describe its reports.
#include <bmpfx/bmp/wide_reader.h>

#include <cstdint>
#include <span>
#include <string>

#include "byte_source.h"
#include "decoder.h"
#include "parallel/for_each_range.h"
#include "read_policy.h"
#include "support/files.h"
#include "support/whole_file.h"

namespace bmpfx {
namespace {

// Gives the phrase DescribeDamage puts after "file ends inside" for the part where the data ran
// out. A value outside the listed enumerators falls past the switch and gives "the file".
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

// Wraps the bytes in a ByteSource and decodes them under kWidePolicy. The decoder fills `bitmap`
// and returns the report that the Describe functions below turn into words.
BmpReadReport ReadBmp(std::span<const std::uint8_t> bytes, Bitmap& bitmap,
                      const ReadOptions& options) {
    ByteSource source(bytes);
    return DecodeBmp(source, kWidePolicy, bitmap, options);
}

// Reads the whole file into memory, then decodes it through ReadBmp. A null path, a failed open
// and a failed read all give a default report, with the bitmap set to 1 x 1 at depth 1.
BmpReadReport ReadBmpFile(const char* path, Bitmap& bitmap, const ReadOptions& options) {
    BmpReadReport failed;
    // -1 marks "no descriptor", so a null path takes the same failure branch as a failed open.
    const int fd = path != nullptr ? OpenReadOnly(path) : -1;
    WholeRead read;
    if (fd >= 0) {
        read = ReadWhole(fd, UINT64_MAX, RunSplit);
        // The descriptor is closed straight after the read, whatever the read returned, so no path
        // leaves it open.
        CloseDescriptor(fd);
    }
    // A folder opens like a file and fails at the first read.
    if (fd < 0 || read.error != WholeReadError::kNone) {
        // Only running out of memory gets its own result, kTooLarge. Every other failure keeps the
        // result the default report starts with.
        if (read.error == WholeReadError::kNoMemory) failed.result = ReadResult::kTooLarge;
        bitmap.SetSize(1, 1);
        bitmap.SetBitDepth(1);
        return failed;
    }
    return ReadBmp(read.bytes, bitmap, options);
}

// Names the kind of info header together with its recorded biSize. The shared `size` string
// carries the closing parenthesis, so a 40-byte Windows header gives "Windows (40 bytes)".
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

// Known methods get fixed names. kUnknown breaks out of the switch so that the raw field is shown,
// for example "unknown (7)".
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

// Gives the reason a read produced no image, and an empty string on kOk. kDamaged goes to
// DescribeDamage, and results not listed go to the general Describe.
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
                    // This branch covers a known method that the bit depth rules out. For example,
                    // RLE8 at 24 bits gives "compression RLE8 does not fit 24 bits per pixel".
                    return "compression " + DescribeCompression(report) + " does not fit " + depth;
            }
        case ReadResult::kUnsupportedDepth:
            return "unsupported bit depth (" + depth + ")";
        case ReadResult::kBadDimensions:
            return "width or height below 1";
        case ReadResult::kTooLarge: {
            const std::string size =
                std::to_string(report.width) + " x " + std::to_string(report.height);
            // The product is formed in 64 bits so it cannot overflow int: 70000 x 70000 is
            // 4900000000.
            const std::int64_t pixels = std::int64_t{report.width} * report.height;
            // Here both sides are positive and the count is within the limit, so the refusal came
            // from an allocation. Otherwise the count is set against the limit: with a limit of
            // 1000000, 2000 x 1000 gives "2000 x 1000 is 2000000 pixels, more than the limit of
            // 1000000".
            if (report.width > 0 && report.height > 0 && pixels <= report.pixelLimit) {
                return "not enough memory for the " + size + " image";
            }
            return size + " is " + std::to_string(pixels) + " pixels, more than the limit of " +
                   std::to_string(report.pixelLimit);
        }
        case ReadResult::kDamaged:
            return DescribeDamage(report);
        default:
            return Describe(report.result);
    }
}

// kFileEnds and kStreamCut share one wording, for example "file ends inside the pixel data (12 of
// 100 rows)". kNone gives an empty string.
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
