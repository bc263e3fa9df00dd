#!/usr/bin/env bash
# Runs every subcommand of the program under valgrind's memcheck on a small
# input: any memory error or leak fails the test.
set -u
bmpfx=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
check() {
  local expected=$1
  shift
  valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    "$bmpfx" "$@" >"$work/out.txt" 2>"$work/err.txt"
  local rc=$?
  if [ "$rc" != "$expected" ]; then
    echo "FAILED (exit $rc, expected $expected): bmpfx $*"
    cat "$work/err.txt"
    failures=$((failures + 1))
  fi
}

small="$work/small.bmp"
check 0 apply "$sample" "$small" crop=0,0,24,16
check 0 fun "$small" "$work/fun0.bmp" 0
check 0 fun "$small" "$work/fun1.bmp" 1
check 0 fun "$small" "$work/fun2.bmp" 2
check 0 noise "$small" "$work/noise.bmp"
check 255 noise "$work/missing.bmp" "$work/never.bmp"
check 0 convert --depth 8 "$small" "$work/eight.bmp"
check 0 convert --depth 16 "$work/eight.bmp" "$work/sixteen.bmp"
check 1 convert "$work/missing.bmp" "$work/never.bmp"
check 0 apply --depth 4 "$small" "$work/chain.bmp" noise=0.3 distort=2 sample=bilinear brightness=1.2 \
  contrast=1.1 saturation=0.8 isolate=3 posterize=5 noise-dither=6 ordered-dither=4 floyd-steinberg=3 \
  blur=5 sharpen=3 edges mosaic=3 resize=1.5,0.8 rotate=25 trim crop=1,1,5,5
check 2 apply "$small" "$work/never.bmp" sparkle
check 0 rescale "$small" "$work/rescaled.bmp" W 40
check 0 info "$small"
check 1 info --json "$small" "$work/missing.bmp"
check 0 apply "$small" "$work/chained.bmp" rescale=P,50 paste="$small",3,4
check 0 convert --depth 8 - "$work/from-stdin.bmp" <"$small"
check 1 batch -j 2 --quiet --out-dir "$work/batch" noise=1 -- "$small" "$work/missing.bmp"
check 0 paste "$small" "$work/eight.bmp" "$work/pasted.bmp" 3 -2 --transparent 00ff00 --from 0,9,0,9
check 0 --help

if [ "$failures" -gt 0 ]; then
  echo "$failures memcheck run(s) failed"
  exit 1
fi
echo "all memcheck runs clean"
