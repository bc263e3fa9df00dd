#!/usr/bin/env python3
"""Writes the small seed files the fuzz corpora started from: BMP files at
every depth the readers take, in the shapes they treat differently, and for the
pipeline target the same files behind operation bytes. The wide reader's
variants each get seeds: run-length streams with every escape and every way a
stream can go wrong, top-down rows, OS/2 headers, 2 bits per pixel and 32-bit
bit fields, crafted here and cut down from the BMP Suite files. For the
apply target, small files of each kind behind chains of operation words
(`make_seeds.py apply` writes only those). The committed
corpora are these seeds grown by long fuzzing runs and minimised with
-merge=1."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp(width, height, depth, compression=0, bi_size=40, palette_entries=None, gap=0, masks=None,
        cut=None):
    row = 4 * ((width * depth + 31) // 32)
    pixels = bytes((x * 37 + y * 11) & 0xFF for y in range(height) for x in range(row))
    palette = b""
    if depth <= 8:
        n = (1 << depth) if palette_entries is None else palette_entries
        palette = b"".join(bytes((i * 5 & 0xFF, i * 9 & 0xFF, i * 13 & 0xFF, 0)) for i in range(n))
    extra = b"\0" * (bi_size - 40)
    mask_bytes = b"" if masks is None else struct.pack("<III", *masks)
    off = 14 + bi_size + len(mask_bytes) + len(palette) + gap
    info = struct.pack("<IiiHHIIiiII", bi_size, width, height, 1, depth, compression,
                       row * height, 2835, 2835, 0, 0)
    data = extra + mask_bytes + palette + b"\0" * gap + pixels
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, off)
    out = head + info + data
    return out if cut is None else out[:cut]


def header_fields(width, height, depth, compression, bi_size, data_size):
    """The info header's fields after biSize, cut to the header's size; an
    OS/2 core header has 16-bit sizes and nothing after the bit count."""
    if bi_size == 12:
        return struct.pack("<HHHH", width, height, 1, depth)
    fields = struct.pack("<iiHHIIiiII", width, height, 1, depth, compression, data_size,
                         2835, 2835, 0, 0)
    return (fields + b"\0" * max(0, bi_size - 40))[:bi_size - 4]


def variant(width, height, depth, data, compression=0, bi_size=40, palette=None, masks=b""):
    """A file of any header size with the given palette (list of (b, g, r)),
    masks after the header and pixel data as stored."""
    entry = 3 if bi_size == 12 else 4
    table = b"".join(bytes((b, g, r, 0)[:entry]) for b, g, r in (palette or []))
    info = struct.pack("<I", bi_size) + header_fields(width, height, depth, compression, bi_size,
                                                      len(data))
    off = 14 + len(info) + len(masks) + len(table)
    head = struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off)
    return head + info + masks + table + data


def colours(n):
    return [(i * 29 & 0xFF, 255 - i * 17 & 0xFF, i * 71 & 0xFF) for i in range(n)]


def stored_rows(width, height, depth):
    row = 4 * ((width * depth + 31) // 32)
    return bytes((x * 53 + y * 19 + 7) & 0xFF for y in range(height) for x in range(row))


def run_length(depth, width, height, stream, top_down=False):
    return variant(width, -height if top_down else height, depth, stream, 1 if depth == 8 else 2,
                   palette=colours(1 << depth))


# Run-length streams on a 6 x 4 image: each escape, and each way a stream can
# run past its image or end early.
RLE = {
    "runs": b"\x06\x01\x00\x00\x03\x02\x03\x03\x00\x00\x02\x04\x04\x05\x00\x00\x06\x06\x00\x01",
    "absolute-even": b"\x00\x04\x01\x02\x03\x04\x02\x05\x00\x00\x06\x01\x00\x01",
    "absolute-odd": b"\x00\x03\x01\x02\x03\x00\x03\x05\x00\x00\x00\x05\x01\x02\x03\x04\x05\x00\x00\x01",
    "delta": b"\x02\x01\x00\x02\x02\x01\x02\x03\x00\x00\x06\x04\x00\x01",
    "run-past-row": b"\x0a\x01\x00\x00\xff\x02\x00\x01",
    "run-past-image": b"\xff\x03\xff\x04\xff\x05\xff\x06\xff\x07\x00\x00\x00\x01",
    "absolute-past-row": b"\x00\x09\x01\x02\x03\x04\x05\x06\x07\x08\x09\x00\x00\x01",
    "delta-past-image": b"\x01\x01\x00\x02\xff\x00\x00\x02\x00\xff\x02\x02\x00\x01",
    "end-of-line-past-image": b"\x00\x00" * 7 + b"\x02\x02\x00\x01",
    "early-end": b"\x06\x01\x00\x01\x06\x02\x00\x00",
    "cut-in-absolute": b"\x06\x01\x00\x00\x00\x06\x01\x02",
    "cut-in-escape": b"\x06\x01\x00\x00\x00",
    "cut-in-delta": b"\x06\x01\x00\x02\x01",
    "no-end": b"\x06\x01\x00\x00\x06\x02\x00\x00",
    "empty": b"",
}

BIT_FIELDS = {
    # name: (compression, header size, masks)
    "bf-8888": (3, 40, (0xFF0000, 0xFF00, 0xFF)),
    "bf-xbgr": (3, 40, (0xFF, 0xFF00, 0xFF0000)),
    "bf-111110": (3, 40, (0xFFE00000, 0x1FFC00, 0x3FF)),
    "bf-1010102-alpha6": (6, 40, (0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000)),
    "bf-h52": (3, 52, (0xFF0000, 0xFF00, 0xFF)),
    "bf-h56-alpha": (3, 56, (0xFF0000, 0xFF00, 0xFF, 0xFF000000)),
    "bf-h124-alpha": (3, 124, (0xFF0000, 0xFF00, 0xFF, 0xFF000000)),
    "bf-h124-61754": (3, 124, (0xFC000000, 0x3F8000, 0x7C00, 0x3F0)),
    "bf-zero-mask": (3, 40, (0, 0xFF00, 0xFF)),
    "bf-holes": (3, 40, (0xF0F000, 0xFF00, 0xFF)),
}


def bit_fields(compression, bi_size, masks, width=3, height=2):
    packed = struct.pack(f"<{len(masks)}I", *masks)
    if bi_size == 40:
        return variant(width, height, 32, stored_rows(width, height, 32), compression,
                       masks=packed)
    info = struct.pack("<I", bi_size) + header_fields(width, height, 32, compression, 40, 0)
    info += (packed + b"\0" * 68)[:bi_size - 40]
    data = stored_rows(width, height, 32)
    off = 14 + len(info)
    return struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off) + info + data


def rle_rows(data, depth, rows):
    """The start of a run-length stream holding its first `rows` rows, then an
    end-of-bitmap code; None if the stream has fewer."""
    i, done = 0, 0
    pixel = {8: 1, 4: 1, 24: 3}[depth]
    while i + 1 < len(data) and done < rows:
        n, c = data[i], data[i + 1]
        if n:
            i += 1 + pixel
        elif c == 0:
            i += 2
            done += 1
        elif c == 1:
            return None
        elif c == 2:
            i += 4
        else:
            size = {8: c, 4: (c + 1) // 2, 24: 3 * c}[depth]
            i += 2 + size + (size & 1)
    return data[:i] + b"\0\1" if done == rows else None


def shrunk(path, rows):
    """A BMP Suite file cut down to its first `rows` stored rows, with the
    height changed to match: small seeds with a real file's headers."""
    data = bytearray(open(path, "rb").read())
    off, = struct.unpack_from("<I", data, 10)
    bi_size, = struct.unpack_from("<I", data, 14)
    if bi_size == 12:
        width, height = struct.unpack_from("<HH", data, 18)
        depth, = struct.unpack_from("<H", data, 24)
        compression = 0
    else:
        width, height = struct.unpack_from("<ii", data, 18)
        depth, compression = struct.unpack_from("<HI", data, 28)
    if compression in (1, 2) or (compression == 4 and bi_size != 40):
        pixels = rle_rows(bytes(data[off:]), {1: 8, 2: 4, 4: 24}[compression], rows)
        if pixels is None:
            return bytes(data)
    else:
        pixels = bytes(data[off:off + rows * 4 * ((width * depth + 31) // 32)])
    rows = -rows if height < 0 else rows
    if bi_size == 12:
        struct.pack_into("<H", data, 20, rows)
    else:
        struct.pack_into("<i", data, 22, rows)
    out = bytearray(data[:off]) + pixels
    struct.pack_into("<I", out, 2, len(out))
    return bytes(out)


SUITE = os.path.join(HERE, "..", "tests", "corpus", "bmpsuite")
SUITE_FILES = [
    "g/pal4rle", "g/pal8rle", "g/pal8os2", "g/pal8topdown", "g/rgb32bf", "g/rgb32bfdef",
    "q/pal2", "q/pal2color", "q/pal4rletrns", "q/pal8rletrns", "q/pal4rlecut", "q/pal8rlecut",
    "q/pal8os2v2", "q/pal8os2v2-16", "q/pal8os2-sz", "q/pal8os2-hs", "q/pal8os2sp",
    "q/rgb24rle24", "q/rgb32-xbgr", "q/rgb32-111110", "q/rgb32-7187", "q/rgb32h52",
    "q/rgba32-1", "q/rgba32abf", "q/rgba32h56", "q/rgba32-1010102", "q/rgba32-61754",
    "q/rgba32-81284", "q/rgba16-4444", "q/rgb16-231", "q/rgb16-3103", "q/rgba16-1924",
]


def wide_seeds():
    for name, stream in RLE.items():
        yield f"rle8-{name}", run_length(8, 6, 4, stream)
        yield f"rle4-{name}", run_length(4, 6, 4, stream)
    yield "rle8-top-down", run_length(8, 6, 4, RLE["runs"], top_down=True)
    yield "rle8-in-os2v2", variant(6, 4, 8, RLE["delta"], 1, bi_size=64, palette=colours(256))
    yield "rle24-in-os2v2", variant(
        4, 2, 24, b"\x02\x01\x02\x03\x00\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x00"
        b"\x00\x00\x04\x0d\x0e\x0f\x00\x01", 4, bi_size=64)
    for depth in (1, 2, 4, 8, 16, 24, 32):
        palette = colours(1 << depth) if depth <= 8 else None
        yield f"top-down-d{depth}", variant(5, -3, depth, stored_rows(5, 3, depth),
                                             palette=palette)
    for depth in (1, 4, 8, 24):
        palette = colours(1 << depth) if depth <= 8 else None
        yield f"os2-core-d{depth}", variant(5, 3, depth, stored_rows(5, 3, depth), bi_size=12,
                                            palette=palette)
    yield "os2-core-short-palette", variant(5, 3, 8, stored_rows(5, 3, 8), bi_size=12,
                                            palette=colours(7))
    for bi_size in (16, 24, 64):
        yield f"os2v2-h{bi_size}-d8", variant(5, 3, 8, stored_rows(5, 3, 8), bi_size=bi_size,
                                              palette=colours(256))
    yield "os2v2-huffman", variant(8, 2, 1, b"\xff" * 8, 3, bi_size=64, palette=colours(2))
    yield "d2", variant(7, 3, 2, stored_rows(7, 3, 2), palette=colours(4))
    yield "d2-v5-header", variant(7, 3, 2, stored_rows(7, 3, 2), bi_size=124, palette=colours(4))
    for name, (compression, bi_size, masks) in BIT_FIELDS.items():
        yield name, bit_fields(compression, bi_size, masks)
    yield "d16-4444", variant(3, 2, 16, stored_rows(3, 2, 16), 3,
                              masks=struct.pack("<III", 0xF00, 0xF0, 0xF))
    yield "jpeg", variant(2, 2, 24, b"\xff\xd8\xff\xe0", 4)
    yield "png", variant(2, 2, 24, b"\x89PNG\r\n\x1a\n", 5)
    yield "d64", variant(2, 2, 64, stored_rows(2, 2, 64))
    for name in SUITE_FILES:
        yield "suite-" + name.replace("/", "-"), shrunk(os.path.join(SUITE, name + ".bmp"), 3)


def seeds():
    yield "d1", bmp(9, 3, 1)
    yield "d4", bmp(5, 4, 4)
    yield "d8", bmp(7, 5, 8)
    yield "d8-short-palette", bmp(7, 5, 8, palette_entries=16)
    yield "d8-v5-header", bmp(6, 2, 8, bi_size=124)
    yield "d8-gap", bmp(3, 3, 8, gap=6)
    yield "d16", bmp(5, 3, 16)
    yield "d16-565", bmp(5, 3, 16, compression=3, masks=(0xF800, 0x07E0, 0x001F))
    yield "d16-zero-masks", bmp(2, 2, 16, compression=3, masks=(0, 0xFFFF, 0x8000))
    yield "d24", bmp(6, 4, 24)
    yield "d24-cut", bmp(6, 4, 24, cut=70)
    yield "d32", bmp(4, 4, 32)
    yield "d32-v4-header", bmp(3, 2, 32, bi_size=108)


# Chains for the apply target: stages made a row at a time, from a window of
# rows, and from the whole image, alone and mixed.
APPLY_CHAINS = {
    "rows": "negate brightness=1.2 saturation=0.5 isolate=green ordered-dither=3",
    "row-geometry": "crop=1,1,6,5 flop resize=2,1 mosaic=3 posterize=4",
    "window": "blur=3 sharpen=5 edges",
    "window-resize": "sample=bilinear resize=1.5,0.7 contrast=1.5",
    "whole": "rotate=30 trim turn=90 floyd-steinberg=2",
    "whole-noise": "noise=0.3 noise-dither=2 distort=1",
    "rescale-paste": "rescale=P,150 paste=in.bmp,2,2 flip",
    "mixed": "negate blur=2 crop=0,0,4,4 rotate=10 posterize=2",
    "bad-word": "blur=7",
    "crop-outside": "crop=50,50,4,4",
}


def apply_files():
    yield "d24", bmp(12, 9, 24)
    yield "d24-top-down", variant(7, -5, 24, stored_rows(7, 5, 24))
    yield "d8", bmp(7, 5, 8)
    yield "d1", bmp(9, 3, 1)
    yield "d4", bmp(5, 4, 4)
    yield "d32", bmp(4, 4, 32)
    yield "d16-565", bmp(5, 3, 16, compression=3, masks=(0xF800, 0x07E0, 0x001F))
    yield "rle8", run_length(8, 6, 4, RLE["delta"])
    yield "rle4", run_length(4, 6, 4, RLE["absolute-odd"])
    yield "d24-cut", bmp(6, 4, 24, cut=70)


def apply_seeds():
    """Each file behind a few chains and behind none; the settings byte
    varies the depth written, --allow-truncated and the threads."""
    chains = list(APPLY_CHAINS.items())
    for i, (file_name, data) in enumerate(apply_files()):
        for j in range(4):
            chain_name, words = chains[(i * 3 + j) % len(chains)]
            settings = (i + j) % 32
            if file_name.endswith("-cut"):
                settings |= 1
            yield f"{file_name}-{chain_name}", bytes((settings,)) + words.encode() + b"\n" + data
        # No words: convert's run, at the depth the file was decoded to.
        yield f"{file_name}-convert", bytes((i & 1,)) + b"\n" + data


def main():
    apply = os.path.join(HERE, "corpus", "apply_fuzzer")
    os.makedirs(apply, exist_ok=True)
    for name, data in apply_seeds():
        with open(os.path.join(apply, f"seed-{name}.bin"), "wb") as f:
            f.write(data)
    if sys.argv[1:] == ["apply"]:
        return
    reader = os.path.join(HERE, "corpus", "reader_fuzzer")
    pipeline = os.path.join(HERE, "corpus", "pipeline_fuzzer")
    os.makedirs(reader, exist_ok=True)
    os.makedirs(pipeline, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(reader, f"seed-{name}.bmp"), "wb") as f:
            f.write(data)
        for op in range(0, 24, 3):
            prefix = bytes((3, op, 77, op + 1, 5, op + 2, 200, 24))
            with open(os.path.join(pipeline, f"seed-{name}-op{op}.bin"), "wb") as f:
                f.write(prefix + data)
    # The wide reader's variants: every one for the reader target, and behind
    # one chain of operations for the pipeline target, which loads through it.
    for name, data in wide_seeds():
        with open(os.path.join(reader, f"seed-{name}.bmp"), "wb") as f:
            f.write(data)
        with open(os.path.join(pipeline, f"seed-{name}.bin"), "wb") as f:
            f.write(bytes((3, 9, 77, 16, 5, 2, 200, 24)) + data)


if __name__ == "__main__":
    main()
