#!/usr/bin/env bash
# Regenerates docs/gallery/: every effect applied to samples/sunrise.bmp by
# the built program (build/release/bmpfx unless BMPFX is set). The README's
# gallery table links these files; their names are the table's.
set -euo pipefail
cd "$(dirname "$0")/.."
bmpfx=${BMPFX:-build/release/bmpfx}
[ -x "$bmpfx" ] || { echo "no program at $bmpfx: build first (cmake --preset release ...)"; exit 1; }
in=samples/sunrise.bmp
out=docs/gallery
mkdir -p "$out"
rm -f "$out"/*.bmp

# name|operations for bmpfx apply (noise draws are from a fresh process, so
# every run gives the same bytes)
effects=(
  "original|"
  "noise|noise=0.5"
  "sine-wave|distort=0"
  "polar-square|distort=1"
  "polar-in-place|distort=2"
  "resize|sample=bilinear resize=1.5,0.75"
  "rotate|sample=bilinear rotate=30"
  "trim|rotate=15 trim"
  "turn-90|turn=90"
  "flip|flip"
  "flop|flop"
  "brightness|brightness=1.4"
  "contrast|contrast=1.8"
  "saturation|saturation=0.3"
  "negate|negate"
  "isolate-red|isolate=red"
  "posterize|posterize=2"
  "noise-dither|noise-dither=1"
  "ordered-dither|ordered-dither=1"
  "floyd-steinberg|floyd-steinberg=1"
  "blur|blur=5"
  "sharpen|sharpen=3"
  "edges|edges"
  "mosaic|mosaic=8"
)
for entry in "${effects[@]}"; do
  name=${entry%%|*}
  ops=${entry#*|}
  if [ -z "$ops" ]; then
    "$bmpfx" convert "$in" "$out/$name.bmp"
  else
    # shellcheck disable=SC2086
    "$bmpfx" apply "$in" "$out/$name.bmp" $ops
  fi
done
# The two exports through the program.
"$bmpfx" fun "$in" "$out/bmpfun-mode-1.bmp" 1
"$bmpfx" noise "$in" "$out/bmpnoise.bmp"
echo "wrote $(ls "$out"/*.bmp | wc -l) images to $out"
