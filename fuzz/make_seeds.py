#!/usr/bin/env python3
"""Writes the small seed files the fuzz corpora started from: BMP files at
every depth the reader takes, in the shapes it treats differently, and for the
pipeline target the same files behind operation bytes. The committed corpora
are these seeds grown by long fuzzing runs and minimised with -merge=1."""
import os
import struct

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


def main():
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


if __name__ == "__main__":
    main()
