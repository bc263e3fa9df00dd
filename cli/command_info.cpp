// info: the header records of BMP files and whether the program can read them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bmp/format.h>
#include <bmpfx/bmp/wide_reader.h>

#include "commands.h"
#include "exit_codes.h"
#include "input_file.h"
#include "json_text.h"
#include "max_pixels_option.h"
#include "quoted_name.h"
#include "standard_output.h"
#include "usage.h"

namespace bmpfx::cli {
namespace {

// One header field: where it sits in the file and how wide it is.
struct Field {
    const char* name;
    int offset;
    int width;
    bool isSigned;
};

constexpr Field kFileFields[] = {
    {"bfType", 0, 2, false},      {"bfSize", 2, 4, false},     {"bfReserved1", 6, 2, false},
    {"bfReserved2", 8, 2, false}, {"bfOffBits", 10, 4, false},
};

// The 40-byte info header, which Windows headers and OS/2 2.x headers of 40
// bytes or more begin with; a shorter OS/2 2.x header holds its first fields.
constexpr Field kInfoFields[] = {
    {"biSize", 14, 4, false},         {"biWidth", 18, 4, true},
    {"biHeight", 22, 4, true},        {"biPlanes", 26, 2, false},
    {"biBitCount", 28, 2, false},     {"biCompression", 30, 4, false},
    {"biSizeImage", 34, 4, false},    {"biXPelsPerMeter", 38, 4, true},
    {"biYPelsPerMeter", 42, 4, true}, {"biClrUsed", 46, 4, false},
    {"biClrImportant", 50, 4, false},
};

// The 12-byte OS/2 core header: 16-bit sizes, no compression or image size.
constexpr Field kCoreFields[] = {
    {"bcSize", 14, 4, false},   {"bcWidth", 18, 2, false},    {"bcHeight", 20, 2, false},
    {"bcPlanes", 22, 2, false}, {"bcBitCount", 24, 2, false},
};

// The header bytes a file holds; a field it does not hold in full is absent.
struct Headers {
    std::uint8_t bytes[kHeadersSize] = {};
    std::size_t size = 0;

    std::optional<long long> Get(const Field& field) const {
        if (static_cast<std::size_t>(field.offset + field.width) > size) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = field.width - 1; i >= 0; --i)
            value = value << 8 | bytes[field.offset + i];
        if (field.isSigned) return static_cast<long long>(static_cast<std::int32_t>(value));
        return static_cast<long long>(value);
    }

    // Calls show(field, value) for each field the file holds, in the layout
    // its header size gives: the core header's fields for an OS/2 core
    // header, the fields inside the header for a short OS/2 2.x header.
    template <typename Show>
    void ForEachField(Show show) const {
        for (const Field& field : kFileFields) {
            if (const auto value = Get(field)) show(field, *value);
        }
        const std::optional<long long> headerSize = Get(kInfoFields[0]);
        const bool core = headerSize == kOs2CoreHeaderSize;
        const bool shortOs2 = headerSize >= 16 && headerSize < kInfoHeaderSize;
        for (const Field& field :
             core ? std::span<const Field>(kCoreFields) : std::span<const Field>(kInfoFields)) {
            if (shortOs2 && field.offset + field.width > kFileHeaderSize + *headerSize) break;
            if (const auto value = Get(field)) show(field, *value);
        }
    }
};

// What info learns about one file.
struct Report {
    std::string path;
    Headers headers;
    std::optional<BmpReadReport> read;   // nothing when the file could not be read at all
    std::optional<std::string> refusal;  // nothing when the file reads whole
    bool otherFormat = false;            // a file of another format, not read as BMP

    bool HasHeader() const { return read && read->headerKind != HeaderKind::kNone; }
};

// Reads the headers, and learns what of the pixel data the file holds without
// decoding it: no image is ever allocated, and a file of any size is read.
Report Examine(const std::string& path, const ReadOptions& options) {
    Report report{path, {}, {}, {}, false};
    std::string reason;
    const auto inspection = InspectInput(path, options, reason);
    if (!inspection) {
        report.refusal = reason;
        report.otherFormat = NamesOtherFormat(reason);
        return report;
    }
    report.headers.size = std::min(inspection->head.size(), sizeof report.headers.bytes);
    std::copy_n(inspection->head.begin(), report.headers.size, report.headers.bytes);
    report.read = inspection->report;
    if (report.read->result != ReadResult::kOk) {
        report.refusal = DescribeReadRefusal(*report.read);
    } else if (report.read->Damaged()) {
        report.refusal = DescribeDamage(*report.read);
    }
    return report;
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

void PrintFields(const Report& report) {
    report.headers.ForEachField(
        [](const Field& field, long long value) { std::printf("%s: %lld\n", field.name, value); });
    if (report.HasHeader()) {
        const BmpReadReport& read = *report.read;
        std::printf("header: %s\n", DescribeHeader(read).c_str());
        std::printf("compression: %s\n", DescribeCompression(read).c_str());
        std::printf("top-down: %s\n", read.topDown ? "yes" : "no");
        if (read.hasMasks) {
            std::printf("masks: red %s, green %s, blue %s, alpha %s\n", Hex(read.masks[0]).c_str(),
                        Hex(read.masks[1]).c_str(), Hex(read.masks[2]).c_str(),
                        Hex(read.masks[3]).c_str());
        }
        std::printf("palette entries: %d\n", read.paletteEntries);
        std::printf("fun and noise read it: %s\n", read.strictReaderAccepts ? "yes" : "no");
    }
    if (report.refusal) {
        std::printf("readable: no (%s)\n", report.refusal->c_str());
    } else {
        std::printf("readable: yes (%d x %d, %d bits per pixel)\n", report.read->width,
                    report.read->height, report.read->bitsPerPixel);
    }
}

void PrintLine(const Report& report) {
    std::printf("%s: ", QuotedName(report.path).c_str());
    if (report.HasHeader()) {
        const BmpReadReport& read = *report.read;
        std::printf("%d x %d, %d-bit, %s header, compression %s, ", read.width, read.height,
                    read.bitsPerPixel, DescribeHeader(read).c_str(),
                    DescribeCompression(read).c_str());
    }
    std::printf("%s\n", report.refusal ? report.refusal->c_str() : "readable");
}

void PrintJson(const Report& report) {
    // A name that is not UTF-8 shows U+FFFD for each stray byte, and its exact
    // bytes in hexadecimal beside it.
    std::string line = "{\"file\":" + JsonString(report.path);
    if (!IsUtf8(report.path)) line += ",\"file_hex\":\"" + HexBytes(report.path) + "\"";
    report.headers.ForEachField([&line](const Field& field, long long value) {
        line += ",\"" + std::string(field.name) + "\":" + std::to_string(value);
    });
    if (report.HasHeader()) {
        const BmpReadReport& read = *report.read;
        line += ",\"header\":" + JsonString(DescribeHeader(read));
        line += ",\"compression\":" + JsonString(DescribeCompression(read));
        line += ",\"width\":" + std::to_string(read.width);
        line += ",\"height\":" + std::to_string(read.height);
        line += ",\"bitsPerPixel\":" + std::to_string(read.bitsPerPixel);
        line += ",\"topDown\":" + std::string(read.topDown ? "true" : "false");
        // Present in every object: null for a file without bit fields.
        line += ",\"masks\":";
        if (read.hasMasks) {
            line += "[" + std::to_string(read.masks[0]) + "," + std::to_string(read.masks[1]) +
                    "," + std::to_string(read.masks[2]) + "," + std::to_string(read.masks[3]) + "]";
        } else {
            line += "null";
        }
        line += ",\"paletteEntries\":" + std::to_string(read.paletteEntries);
        line +=
            ",\"strictReaderAccepts\":" + std::string(read.strictReaderAccepts ? "true" : "false");
        line += ",\"damaged\":" + std::string(read.Damaged() ? "true" : "false");
        if (read.result == ReadResult::kOk) {
            line += ",\"rowsArrived\":" + std::to_string(read.rowsArrived);
        }
    }
    line += ",\"readable\":";
    line += report.refusal ? "false" : "true";
    line += ",\"reason\":" + (report.refusal ? JsonString(*report.refusal) : std::string("null"));
    std::printf("%s}\n", line.c_str());
}

}  // namespace

int RunInfo(const Arguments& args) {
    const bool json = args.Has("--json");
    const bool several = args.operands.size() > 1;
    if (std::count(args.operands.begin(), args.operands.end(), "-") > 1) {
        return UsageError("info", "- is given twice; standard input can be read only once");
    }
    // Damage is reported, not refused: info says what arrived.
    ReadOptions options = InputReadOptions(args);
    options.allowTruncated = true;
    int exitCode = kExitOk;
    for (const std::string& path : args.operands) {
        const Report report = Examine(path, options);
        if (json) {
            PrintJson(report);
        } else if (several) {
            PrintLine(report);
        } else if (report.headers.size > 0 || report.otherFormat) {
            PrintFields(report);
        }
        // A reader that has gone stops the work at once.
        if (const auto failed = CheckTextOutput()) return *failed;
        // Standard error has every failure, in every mode, whatever standard
        // output shows.
        if (report.refusal) {
            exitCode = kExitFileError;
            std::fflush(stdout);
            std::fprintf(stderr, "bmpfx: %s: %s\n",
                         path == "-" ? "standard input" : QuotedName(path).c_str(),
                         report.refusal->c_str());
        }
    }
    return exitCode;
}

}  // namespace bmpfx::cli
