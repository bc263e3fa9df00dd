#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) and runs each
# for the given number of seconds, starting from the committed corpus and the
# BMP Suite files: scripts/fuzz.sh [SECONDS [TARGET...]], every target when
# none is named. New inputs go to a scratch folder, not into the tree; a
# crash fails the run and leaves its input in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reader_fuzzer pipeline_fuzzer apply_fuzzer)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}" -j"$(nproc)" >/dev/null

artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
for target in "${targets[@]}"; do
  scratch=$(mktemp -d)
  seeds=("fuzz/corpus/$target")
  [ -d "tests/regressions/$target" ] && seeds+=("tests/regressions/$target")
  if [ "$target" = reader_fuzzer ]; then
    seeds+=(tests/corpus/bmpsuite/b tests/corpus/bmpsuite/g tests/corpus/bmpsuite/q tests/corpus/bmpsuite/x
            tests/corpus/imagemagick)
  fi
  options=()
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  if build/fuzz/fuzz/$target -max_total_time="$seconds" -print_final_stats=1 "${options[@]}" \
       -artifact_prefix="$artifacts/$target-" "$scratch" "${seeds[@]}" >"$artifacts/$target.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$artifacts/$target.log" | grep -o '[0-9]*$')
    echo "$target: $runs runs in $seconds s, no finding"
    rm -rf "$scratch"
  else
    rm -rf "$scratch"
    echo "$target: FAILED, see $artifacts/$target.log"
    grep -E 'ERROR|SUMMARY|runtime error' "$artifacts/$target.log" | head -20
    exit 1
  fi
done
