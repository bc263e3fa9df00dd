#!/usr/bin/env bash
# Rewrites tests/golden/outputs.txt: the SHA-256 of the whole output of every
# run below, made by the built program (build/release/bmpfx unless BMPFX is
# set). The table is reviewed by hand and then kept: a change to any of its
# lines is a change to the bytes an operation gives, and needs a reason.
set -euo pipefail
cd "$(dirname "$0")/../.."
bmpfx=${BMPFX:-build/release/bmpfx}
[ -x "$bmpfx" ] || { echo "no program at $bmpfx: build first (cmake --preset release ...)"; exit 1; }
table=tests/golden/outputs.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sample, and corpus files of each storage: RLE8, RLE4, 16-bit bit
# fields, 32-bit bit fields and 1-bit pixels.
inputs=(
  samples/sunrise.bmp
  tests/corpus/bmpsuite/g/pal8rle.bmp
  tests/corpus/bmpsuite/g/pal4rle.bmp
  tests/corpus/bmpsuite/g/rgb16-565.bmp
  tests/corpus/bmpsuite/g/rgb32bf.bmp
  tests/corpus/bmpsuite/g/pal1.bmp
)
# fun and noise go through the exports' reader, which refuses run-length and
# 32-bit bit-field files: they run only on the files it reads.
export_inputs=(
  samples/sunrise.bmp
  tests/corpus/bmpsuite/g/rgb16-565.bmp
  tests/corpus/bmpsuite/g/pal1.bmp
)
# Every apply operation, with the gallery's operands where it has them.
# {src} stands for the source tree.
chains=(
  "noise=0.5"
  "distort=0"
  "distort=1"
  "distort=2"
  "sample=bilinear resize=1.5,0.75"
  "sample=bilinear rotate=30"
  "sample=gaussian rotate=30"
  "rotate=15 trim"
  "turn=90"
  "turn=180"
  "turn=270"
  "flip"
  "flop"
  "crop=10,10,50,30"
  "paste={src}/samples/sunrise.bmp,20,10"
  "rescale=P,50"
  "brightness=1.4"
  "contrast=1.8"
  "saturation=0.3"
  "isolate=red"
  "negate"
  "posterize=2"
  "noise-dither=1"
  "ordered-dither=1"
  "floyd-steinberg=1"
  "blur=5"
  "sharpen=3"
  "edges"
  "mosaic=8"
)

runs=()
for input in "${inputs[@]}"; do
  for chain in "${chains[@]}"; do runs+=("$input apply IN OUT $chain"); done
  runs+=("$input rescale IN OUT P 50")
  for depth in 1 4 8 16 24 32; do runs+=("$input convert --depth $depth IN OUT"); done
done
for input in "${export_inputs[@]}"; do
  for mode in 0 1 2; do runs+=("$input fun IN OUT $mode"); done
  runs+=("$input noise IN OUT")
done

{
  echo "# SHA-256 of the whole output of each run of bmpfx: the hash, the input (from"
  echo "# the source tree), then the arguments, IN and OUT standing for the files and"
  echo "# {src} for the source tree. Written by tests/golden/regenerate.sh; checked by"
  echo "# tests/golden/outputs_test.cpp."
  for run in "${runs[@]}"; do
    read -r -a words <<<"$run"
    input=${words[0]}
    args=()
    for word in "${words[@]:1}"; do
      case $word in
        IN) args+=("$input") ;;
        OUT) args+=("$work/out.bmp") ;;
        *) args+=("${word//\{src\}/$PWD}") ;;
      esac
    done
    rm -f "$work/out.bmp"
    "$bmpfx" "${args[@]}" >/dev/null || { echo "failed: bmpfx ${words[*]:1} on $input" >&2; exit 1; }
    hash=$(sha256sum "$work/out.bmp" | cut -d' ' -f1)
    echo "$hash $run"
  done
} >"$table.new"
mv "$table.new" "$table"
echo "wrote $(grep -vc '^#' "$table") hashes to $table"
