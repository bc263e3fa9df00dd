#!/usr/bin/env bash
# Writes the BMP files in this folder with ImageMagick, and beside each a PAM
# file with the pixels ImageMagick reads back from it (8-bit RGBA, opaque where
# the file has no alpha), so that the tests need no ImageMagick to compare.
# The committed files were written by ImageMagick 6.9.11-60 Q16.
#
#   pal8rle.bmp        a palette image, RLE8 (ImageMagick's choice for palette
#                      images with -compress RLE), 124-byte header
#   os2rgb24.bmp       BMP2: output, 12-byte OS/2 core header, 24 bits
#   os2pal4.bmp        BMP2: output of a 12-colour image, 4 bits, 3-byte entries
#   rgba32.bmp         an image with alpha: 32-bit bit fields, 124-byte header
#   argb1555.bmp       the same image, -define bmp:subtype=ARGB1555: 16-bit bit
#                      fields with a 1-bit alpha mask (0x8000)
#   argb4444.bmp       the same, bmp:subtype=ARGB4444: 4 bits each (alpha 0xF000)
#   rgb24topdown.bmp   ImageMagick's 24-bit file with its rows turned top-down
#                      and its height negated (ImageMagick writes no top-down
#                      files, but reads them)
set -euo pipefail
cd "$(dirname "$0")"
convert=${CONVERT:-convert}
"$convert" -version | head -1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# 13 x 9: a horizontal gradient, a flat rectangle and two lone white pixels.
"$convert" -size 9x13 gradient:'#ff2000-#0030ff' -rotate 90 -fill '#20c040' \
  -draw 'rectangle 3,2 8,5' -fill white -draw 'point 12,0' -draw 'point 0,8' "$scratch/src.png"
"$convert" "$scratch/src.png" +dither -colors 12 -type Palette -compress RLE pal8rle.bmp
"$convert" "$scratch/src.png" BMP2:os2rgb24.bmp
"$convert" "$scratch/src.png" +dither -colors 12 -type Palette BMP2:os2pal4.bmp
"$convert" -size 9x13 gradient:'rgba(255,0,0,0)-rgba(0,0,255,1)' -rotate 90 \
  -fill 'rgba(32,192,64,0.5)' -draw 'rectangle 3,2 8,5' "$scratch/rgba.png"
"$convert" "$scratch/rgba.png" rgba32.bmp
"$convert" "$scratch/rgba.png" -define bmp:subtype=ARGB1555 argb1555.bmp
"$convert" "$scratch/rgba.png" -define bmp:subtype=ARGB4444 argb4444.bmp
"$convert" "$scratch/src.png" BMP3:"$scratch/rgb24.bmp"
python3 - "$scratch/rgb24.bmp" rgb24topdown.bmp <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height = struct.unpack_from("<ii", data, 18)
row = (width * 3 + 3) // 4 * 4
rows = [data[offset + y * row:offset + (y + 1) * row] for y in range(height)]
head = bytearray(data[:offset])
struct.pack_into("<i", head, 22, -height)
open(sys.argv[2], "wb").write(bytes(head) + b"".join(reversed(rows)))
PY

for bmp in *.bmp; do
  "$convert" "$bmp" -depth 8 -alpha on "PAM:${bmp%.bmp}.pam"
done
