#!/usr/bin/env bash
# Measures bmpfx and writes docs/speed.md from bench/speed.md.in, and the
# headline table between the README's speed markers, all from this one run:
#   - the peer comparison (bench/peers/compare.sh: bmpfx, the fastest peer and
#     `cp` of the input, alternating round by round);
#   - the thread figures: BMPFX_THREADS=1 against every processor, alternating;
#   - the memory table: the program's peak resident memory (GNU time's %M).
#   bash bench/report.sh [--peers] [--quick]
# --peers times every peer again first (bench/peers/peers.sh, about 6 minutes
# on a quiet machine), which picks the fastest peer of each operation;
# without it the choice in bench/peers/results-peers.tsv stands, and the
# peers' times in the tables are still measured in this run. --quick takes 3
# rounds where the default is 5 (7 for the threads). The program is
# build/release/bmpfx unless BMPFX names another. The peers' Debian packages
# are listed in bench/peers/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source bench/machine.sh
peers=0
rounds=5
thread_rounds=7
for arg in "$@"; do
  case $arg in
    --peers) peers=1 ;;
    --quick) rounds=3; thread_rounds=3 ;;
    *) echo "usage: bench/report.sh [--peers] [--quick]" >&2; exit 2 ;;
  esac
done
bmpfx=$(realpath "${BMPFX:-build/release/bmpfx}")
[ -x "$bmpfx" ] || { echo "no program at $bmpfx: build first (cmake --preset release && cmake --build --preset release)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time is needed for the memory table (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
header="Measured $(date -u '+%Y-%m-%d %H:%M UTC') at commit $(commit_line "$root") on $(machine_line), load average $(cut -d' ' -f1-3 /proc/loadavg) at the start, $(nproc) threads."

# ---- the peers
if [ "$peers" = 1 ]; then
  echo "== timing the peers (bench/peers/peers.sh)"
  bash bench/peers/peers.sh
fi
echo "== bmpfx against the fastest peer (bench/peers/compare.sh, $rounds rounds)"
ROUNDS=$rounds BMPFX=$bmpfx bash bench/peers/compare.sh
source bench/peers/lib.sh   # RESULTS, img_path
grep -v '^#' "$RESULTS/compare.txt" | grep -v FAILED | awk 'NF >= 7' > "$work/compare.txt"

# "im-blur0x1" -> "ImageMagick"
peer_name() {
  case $1 in
    stb*) echo stb ;; im*) echo ImageMagick ;; vips*) echo libvips ;; pil*) echo Pillow ;;
    *) echo "$1" ;;
  esac
}
# One row of compare.txt for LABEL (op@WxH): project peer peer_ms ratio
lookup() { awk -v l="$1" '$1 == l { print $2, $3, $4, $5 }' "$work/compare.txt"; }

# each_op ROW_FUNCTION < "op name" lines: ROW_FUNCTION NAME LARGE SMALL for
# each operation measured, LARGE and SMALL its rows at 4000 x 3000 and 1024 x 768.
each_op() {
  local op name big small
  while read -r op name; do
    big=$(lookup "$op@4000x3000"); small=$(lookup "$op@1024x768")
    [ -n "$big$small" ] || continue
    "$1" "$name" "$big" "$small"
  done
}
cells() {  # "project peer peer_ms ratio" -> "| project | peer peer_ms | ratio "
  local p q qm r
  read -r p q qm r <<<"$1"
  if [ -n "$p" ]; then printf '| %s | %s %s | %s ' "$p" "$(peer_name "$q")" "$qm" "$r"
  else printf '| | | '; fi
}
peer_row() { printf '| %s %s%s|\n' "$1" "$(cells "$2")" "$(cells "$3")"; }
ratio_of() {
  local p q qm r
  read -r p q qm r <<<"$1"
  [ -n "$p" ] && echo "$r ($(peer_name "$q"))" || echo ""
}
headline_row() { printf '| %s | %s | %s |\n' "$1" "$(ratio_of "$2")" "$(ratio_of "$3")"; }

peers_table() {
  echo "| operation | bmpfx 4000 x 3000 (ms) | peer (ms) | ratio | bmpfx 1024 x 768 (ms) | peer (ms) | ratio |"
  echo "|---|---:|---|---:|---:|---|---:|"
  each_op peer_row <<'OPS'
convert convert 24 → 24 bits
convert32 convert 32 → 24 bits
convert8 convert 8 → 24 bits
convert1 convert 1 → 24 bits
fun0 fun 0 (sine wave)
fun1 fun 1 (polar, square)
fun2 fun 2 (polar, in place)
noise noise
blur5 blur=5
sharpen3 sharpen=3
posterize3 posterize=3
odither2 ordered-dither=2
fs1 floyd-steinberg=1
edges edges
resize50 resize=0.5,0.5
rotate30 rotate=30
trim trim
rescale50 rescale P 50
mosaic8 mosaic=8 (against a peer's plain round trip)
OPS
}
headline_table() {
  echo "| operation | 4000 x 3000 | 1024 x 768 |"
  echo "|---|---:|---:|"
  each_op headline_row <<'OPS'
convert convert
fun1 fun 1 (polar)
noise noise
blur5 blur=5
fs1 floyd-steinberg=1
resize50 resize=0.5,0.5
rotate30 rotate=30
OPS
}

# ---- threads: one thread against every processor, alternating
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms_of() {  # COMMAND...: wall-clock ms of one run
  local start
  start=$(date +%s%N)
  "$@" </dev/null >/dev/null 2>&1
  echo $(( ($(date +%s%N) - start) / 100000 )) | awk '{ printf "%.1f\n", $1 / 10 }'
}
echo "== threads ($thread_rounds alternating rounds)"
in24=$(img_path 24L)
threads_table() {
  local all; all=$(nproc)
  echo "| command (4000 x 3000) | 1 thread (ms) | $all threads (ms) | speed-up |"
  echo "|---|---:|---:|---:|"
  local name args one many i
  while IFS='|' read -r name args; do
    : >"$work/one"; : >"$work/many"
    for ((i = 0; i <= thread_rounds; i++)); do
      one=$(BMPFX_THREADS=1 ms_of "$bmpfx" $args)
      many=$(BMPFX_THREADS=$all ms_of "$bmpfx" $args)
      [ $i = 0 ] && continue   # a warm-up round
      echo "$one" >>"$work/one"; echo "$many" >>"$work/many"
    done
    one=$(median <"$work/one"); many=$(median <"$work/many")
    printf '| %s | %s | %s | %s |\n' "$name" "$one" "$many" "$(awk -v a="$one" -v b="$many" 'BEGIN { printf "%.2f", a / b }')"
  done <<EOF2
\`fun 1\`|fun $in24 $work/out.bmp 1
\`apply rotate=30\`|apply $in24 $work/out.bmp rotate=30
\`apply blur=5\`|apply $in24 $work/out.bmp blur=5
\`apply saturation=0.5\`|apply $in24 $work/out.bmp saturation=0.5
\`convert\`|convert $in24 $work/out.bmp
EOF2
}
threads=$(threads_table)

# ---- memory
echo "== peak memory"
peak_mib() {  # COMMAND...: the peak resident set in MiB, rounded up
  /usr/bin/time -f %M -o "$work/rss" "$@" </dev/null >/dev/null 2>&1 || { echo "failed"; return; }
  awk '{ printf "%d\n", ($1 + 1023) / 1024 }' "$work/rss"
}
memory_table() {
  local in8; in8=$(img_path 8L)
  echo "| command | peak (MiB) |"
  echo "|---|---:|"
  local name args
  while IFS='|' read -r name args; do
    printf '| %s | %s |\n' "$name" "$(peak_mib "$bmpfx" $args)"
  done <<EOF2
\`convert\`|convert $in24 $work/out.bmp
\`convert --depth 8\`|convert --depth 8 $in24 $work/out.bmp
\`convert\` of the 8-bit file, kept at 8 bits|convert $in8 $work/out.bmp
\`apply brightness=1.2 contrast=1.3 isolate=red posterize=3\`|apply $in24 $work/out.bmp brightness=1.2 contrast=1.3 isolate=red posterize=3
\`apply saturation=0.5\`|apply $in24 $work/out.bmp saturation=0.5
\`apply crop=100,100,3800,2800\`|apply $in24 $work/out.bmp crop=100,100,3800,2800
\`apply resize=0.5,0.5\`|apply $in24 $work/out.bmp resize=0.5,0.5
\`apply mosaic=8\`|apply $in24 $work/out.bmp mosaic=8
\`apply crop=100,100,3800,2800 blur=3\` (a canvas of the crop)|apply $in24 $work/out.bmp crop=100,100,3800,2800 blur=3
\`apply blur=5\`|apply $in24 $work/out.bmp blur=5
\`apply rotate=30\`|apply $in24 $work/out.bmp rotate=30
\`fun 1\`|fun $in24 $work/out.bmp 1
\`noise\`|noise $in24 $work/out.bmp
EOF2
}
memory=$(memory_table)

# ---- the pages
peers_md=$(peers_table)
peers_md="Whole-program medians in ms of $rounds alternating rounds (bmpfx, the peer, \`cp\` of the input; one warm-up round first). Ratio = bmpfx / peer: below 1 bmpfx is faster.

$peers_md"
threads="Medians of $thread_rounds alternating rounds, \`BMPFX_THREADS=1\` against \`BMPFX_THREADS=$(nproc)\`; the bytes are the same.

$threads"
{
  echo "<!-- Written by bench/report.sh from bench/speed.md.in: edit those, not this page. -->"
  while IFS= read -r line; do
    case $line in
      @HEADER@) echo "*$header*" ;;
      @PEERS@) echo "$peers_md" ;;
      @THREADS@) echo "$threads" ;;
      @MEMORY@) echo "$memory" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done < bench/speed.md.in
} > docs/speed.md.tmp
mv docs/speed.md.tmp docs/speed.md

headline=$(headline_table)
awk -v table="$headline" '
  /^<!-- speed:begin/ { print; print table; skip = 1; next }
  /^<!-- speed:end/ { skip = 0 }
  !skip { print }' README.md > README.md.tmp
mv README.md.tmp README.md
echo "wrote docs/speed.md and the README's speed table"
