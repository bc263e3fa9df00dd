# compare-builds.sh: is a change slower? Runs compare.sh for an old and a new bmpfx, one after the other
# in the same minutes, twice in alternating order (old, new, new, old), and prints each operation's
# median time for both and new/old. A row above 1.05 in both passes is a real slowdown; one pass alone
# is noise until it repeats.
#
# Usage (a bash script, from the project's folder):
#   bash bench/peers/compare-builds.sh OLD_BMPFX NEW_BMPFX [OP_REGEX]
# e.g. build the old commit into another folder first:
#   git worktree add ../old HEAD~3 && cmake -S ../old -B ../old/build -DCMAKE_BUILD_TYPE=Release \
#     -DBMPFX_BUILD_TESTS=OFF -DBMPFX_BUILD_BENCH=OFF && cmake --build ../old/build -j
#   bash bench/peers/compare-builds.sh ../old/build/bmpfx build/release/bmpfx
# Environment: ROUNDS (default 5) and SIZES, as for compare.sh.
set -u -o pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ $# -ge 2 ] || { echo "usage: compare-builds.sh OLD_BMPFX NEW_BMPFX [OP_REGEX]" >&2; exit 2; }
old=$(realpath "$1"); new=$(realpath "$2"); re=${3:-}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
source "$here/lib.sh"   # RESULTS: where compare.sh leaves compare.txt
run() {  # run LABEL BMPFX
  ROUNDS=${ROUNDS:-5} BMPFX=$2 bash "$here/compare.sh" $re >/dev/null 2>"$tmp/$1.err" || { echo "compare.sh failed for $2:"; tail -3 "$tmp/$1.err"; exit 1; }
  cp "$RESULTS/compare.txt" "$tmp/$1.txt"
}
run old1 "$old"; run new1 "$new"; run new2 "$new"; run old2 "$old"
awk '
  FNR == 1 { f++ } /^#/ { next }
  { key = $1; v[f, key] = $2; if (!(key in seen)) { seen[key] = 1; order[++n] = key } }
  END {
    printf "%-24s %10s %10s %8s %10s %10s %8s\n", "op", "old ms", "new ms", "new/old", "old ms", "new ms", "new/old"
    for (i = 1; i <= n; i++) { k = order[i]
      r1 = (v[1, k] > 0) ? v[2, k] / v[1, k] : 0; r2 = (v[4, k] > 0) ? v[3, k] / v[4, k] : 0
      flag = (r1 > 1.05 && r2 > 1.05) ? "  slower" : ""
      printf "%-24s %10s %10s %8.2f %10s %10s %8.2f%s\n", k, v[1, k], v[2, k], r1, v[4, k], v[3, k], r2, flag }
  }' "$tmp/old1.txt" "$tmp/new1.txt" "$tmp/new2.txt" "$tmp/old2.txt"
