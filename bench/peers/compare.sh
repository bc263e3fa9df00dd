# compare.sh: time the project's bmpfx against the fastest peer for each operation,
# the two (plus a `cp` of the same input, for the floor) alternating round by round.
#
# Usage (from the project's folder, so that its build is found; a bash script):
#   [BMPFX=path/to/bmpfx] bash bench/peers/compare.sh [OP_REGEX]
#
# bmpfx is $BMPFX if set, else the first build*/**/bmpfx under the current folder.
# Images, the C peers/floors and peers.sh's results-peers.tsv are taken from this
# script's folder (without that file the first peer listed in peer_ops.tbl is used).
#
# Environment (optional):
#   SIZES="24L 24M"  image keys for the effects (24L = 4000x3000, 24M = 1024x768)
#   ROUNDS=5         alternating rounds (one run of each command per round, plus one
#                    warm-up round); SLOW_ROUNDS=3 when the project's probe run takes
#                    longer than SLOW_S=10 seconds
#   KEEP_OUT=1       keep the output images in out/
#
# Output: one line per operation and image,
#   op  project_median  peer_name peer_median  ratio(project/peer)  floor_median ratio(project/floor)
# (times in ms), also saved to results/compare.txt.  The floor is `cp IN OUT` (process
# start-up + reading and writing the bytes) plus the operation's irreducible in-process
# work measured by build/floors (see the legend printed at the end and README.md).
set -u -o pipefail
CALLER_DIR=$PWD
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib.sh"

OP_RE=${1:-}
SIZES=${SIZES:-24L 24M}
ROUNDS=${ROUNDS:-5}
SLOW_S=${SLOW_S:-10}
SLOW_ROUNDS=${SLOW_ROUNDS:-3}

# ---- find bmpfx
if [ -n "${BMPFX:-}" ]; then
    case $BMPFX in /*) ;; *) BMPFX=$CALLER_DIR/$BMPFX ;; esac
    [ -f "$BMPFX" ] && [ -x "$BMPFX" ] || {
        echo "compare.sh: BMPFX=$BMPFX is not an executable file" >&2; exit 2; }
else
    shopt -s globstar nullglob
    for f in "$CALLER_DIR"/build*/**/bmpfx; do
        if [ -f "$f" ] && [ -x "$f" ]; then BMPFX=$f; break; fi
    done
    shopt -u globstar nullglob
    if [ -z "${BMPFX:-}" ]; then
        echo "compare.sh: no bmpfx found. Build the project first (its CMake build folder must" >&2
        echo "  hold an executable bmpfx matching build*/**/bmpfx under the current folder," >&2
        echo "  here: $CALLER_DIR), or point BMPFX at the program: BMPFX=path/to/bmpfx $0" >&2
        exit 2
    fi
fi

cd "$PERF"
ensure_tools
ensure_build
ensure_images
mkdir -p "$RESULTS/compare_json" "$RESULTS/floors_cache" "$OUTDIR"

# ---- the project's operations:  name | peer op (peer_ops.tbl) | images | floor | bmpfx args
PROJECT_OPS='
convert     | rt24       | 24L,24M | memcpy24  | convert {IN} {OUT}
convert32   | rt32to24   | 32L     | memcpy24  | convert --depth 24 {IN} {OUT}
convert8    | rt8to24    | 8L      | memcpy24  | convert --depth 24 {IN} {OUT}
convert1    | rt1to24    | 1L      | memcpy24  | convert --depth 24 {IN} {OUT}
fun0        | fun0       | EFX     | memcpy24  | fun {IN} {OUT} 0
fun1        | fun1       | EFX     | atan2_sq  | fun {IN} {OUT} 1
fun2        | fun2       | EFX     | atan2     | fun {IN} {OUT} 2
noise       | noise      | EFX     | rand4     | noise {IN} {OUT}
blur5       | blur5      | EFX     | memcpy24  | apply {IN} {OUT} blur=5
sharpen3    | sharpen3   | EFX     | memcpy24  | apply {IN} {OUT} sharpen=3
posterize3  | posterize3 | EFX     | memcpy24  | apply {IN} {OUT} posterize=3
odither2    | odither2   | EFX     | memcpy24  | apply {IN} {OUT} ordered-dither=2
fs1         | fs1        | EFX     | memcpy24  | apply {IN} {OUT} floyd-steinberg=1
edges       | edges      | EFX     | memcpy24  | apply {IN} {OUT} edges
resize50    | resize50   | EFX     | memcpy24  | apply {IN} {OUT} resize=0.5,0.5
rotate30    | rotate30   | EFX     | memcpy24  | apply {IN} {OUT} rotate=30
trim        | trim       | EFX     | memcpy24  | apply {IN} {OUT} trim
mosaic8     | rt24       | EFX     | memcpy24  | apply {IN} {OUT} mosaic=8
rescale50   | rescale50  | EFX     | memcpy24  | rescale {IN} {OUT} P 50
'

# fastest BMP peer for (peer_op, key) from peers.sh's results-peers.tsv; else none
PEER_TSV=${PEER_TSV:-$PERF/results-peers.tsv}
pick_peer() { # peer_op key -> "peer<TAB>median_ms" or ""
    [ -f "$PEER_TSV" ] || return 0
    awk -F'\t' -v op="$1" -v key="$2" '
        $1 == op && $2 == key && $4 == "ok" && $3 != "cp" && $3 !~ /\.v/ {
            if (best == "" || $5 + 0 < bm) { best = $3; bm = $5 + 0 } }
        END { if (best != "") printf "%s\t%s\n", best, bm }' "$PEER_TSV"
}

template_for() { # peer_op key peer -> command template (first matching row)
    local op=$1 key=$2 peer=$3 o imgs p t
    while IFS='|' read -r o imgs p t; do
        [ "$o" = "$op" ] || continue
        [ -n "$peer" ] && [ "$p" != "$peer" ] && continue
        [ -z "$peer" ] && { [[ $p == *.v* ]] || [ "$p" = cp ]; } && continue
        [ "$imgs" = EFX ] && imgs="24L,24M"
        [[ ,$imgs, == *,$key,* ]] || continue
        printf '%s\t%s\n' "$p" "$t"
        return 0
    done < <(table_rows)
    return 1
}

# in-process floor (ms) for a floor kind at an image size, cached per machine
floor_ms() { # kind w h
    local kind=$1 w=$2 h=$3 fw=$2 fh=$3 which name f
    case $kind in
        memcpy24) which=memcpy; name=memcpy24 ;;
        rand4)    which=rand;   name=rand4 ;;
        atan2)    which=atan2;  name=atan2_sqrt ;;
        atan2_sq) which=atan2;  name=atan2_sqrt; fw=$((2 * h + 1)); fh=$fw ;;
    esac
    f=$RESULTS/floors_cache/${fw}x${fh}_$which.txt
    [ -s "$f" ] || "$FLOORS_BIN" "$fw" "$fh" 5 "$which" > "$f"
    awk -v n="$name" '$1 == n { print $2 }' "$f"
}

median_of() { "$PY_BIN" -c 'import statistics,sys; v=[float(x) for x in sys.argv[1:]]; print("%.1f" % statistics.median(v))' "$@"; }

REPORT=$RESULTS/compare.txt
{
    echo "# compare.sh  $(date -u '+%Y-%m-%d %H:%M UTC')  nproc=$(nproc)  bmpfx=${BMPFX#"$CALLER_DIR"/}  rounds=$ROUNDS"
    printf '%-22s %10s  %-24s %10s %9s  %10s %9s\n' "# op" project_ms peer peer_ms ratio floor_ms ratio
} | tee "$REPORT"

fails=0
while IFS='|' read -r name pop imgs fkind args; do
    name=$(echo $name); pop=$(echo $pop); imgs=$(echo $imgs); fkind=$(echo $fkind); args=$(echo $args)
    [ -z "$name" ] && continue
    [ -n "$OP_RE" ] && ! [[ $name =~ $OP_RE ]] && continue
    [ "$imgs" = EFX ] && imgs=${SIZES// /,}
    IFS=',' read -r -a keys <<< "$imgs"
    for key in "${keys[@]}"; do
        in=$(img_file "$key")
        read -r w h < <(img_wh "$key")
        label="$name@${w}x$h"
        o=${OUTDIR#"$PERF"/}
        pout=$o/cmp_project.bmp; qout=$o/cmp_peer.bmp; cout=$o/cmp_cp.bmp

        # the project: probe once (exit status, output file, duration)
        a=${args//\{IN\}/$in}; a=${a//\{OUT\}/$pout}
        read -r -a pargs <<< "$a"
        pcmd="'$BMPFX' $a"               # hyperfine -N splits words, honouring quotes
        rm -f "$pout"
        t0=$(date +%s%N)
        "$BMPFX" "${pargs[@]}" > "$o/cmp_project.stdout" 2> "$o/cmp_project.stderr"
        rc=$?
        t1=$(date +%s%N)
        if [ $rc -ne 0 ] || [ ! -s "$pout" ]; then
            msg=$(cat "$o/cmp_project.stderr" "$o/cmp_project.stdout" | head -c 200 | tr '\n' ' ')
            printf '%-22s FAILED: exit %s%s: %s\n' "$label" "$rc" "$([ -s "$pout" ] || echo ', no output file')" \
                "$msg" | tee -a "$REPORT"
            fails=$((fails + 1))
            continue
        fi

        # the fastest peer
        pick=$(pick_peer "$pop" "$key")
        peer=${pick%%$'\t'*}
        tm=$(template_for "$pop" "$key" "$peer") || tm=$(template_for "$pop" "$key" "") || tm=
        if [ -z "$tm" ]; then
            printf '%-22s no peer for %s on %s\n' "$label" "$pop" "$key" | tee -a "$REPORT"
            continue
        fi
        peer=${tm%%$'\t'*}
        qcmd=$(expand_cmd "${tm#*$'\t'}" "$in" "$qout" "$key")
        [ -n "$pick" ] || peer="$peer(default)"
        [ "$name" = mosaic8 ] && peer="$peer(codec-only)"

        rounds=$ROUNDS
        [ $(( (t1 - t0) / 1000000 )) -gt $(( ${SLOW_S%.*} * 1000 )) ] && rounds=$SLOW_ROUNDS
        ptimes=(); qtimes=(); ctimes=(); ok=1
        for ((r = 0; r <= rounds; r++)); do    # round 0 = warm-up, not counted
            jf=$RESULTS/compare_json/${label}_r$r.json
            if ! hyperfine -N --runs 1 --export-json "$jf" \
                   -n project "$pcmd" -n "$peer" "$qcmd" -n cp "cp $in $cout" > "$jf.log" 2>&1; then
                ok=0; break
            fi
            [ $r -eq 0 ] && continue
            read -r a b c < <("$PY_BIN" -c 'import json,sys; print(" ".join("%.3f" % (x["times"][0] * 1e3) for x in json.load(open(sys.argv[1]))["results"]))' "$jf")
            ptimes+=("$a"); qtimes+=("$b"); ctimes+=("$c")
        done
        [ -n "${KEEP_OUT:-}" ] || rm -f "$pout" "$qout" "$cout"
        if [ $ok -eq 0 ]; then
            printf '%-22s FAILED under hyperfine (see %s)\n' "$label" "${jf#"$PERF"/}.log" | tee -a "$REPORT"
            fails=$((fails + 1))
            continue
        fi
        pm=$(median_of "${ptimes[@]}"); qm=$(median_of "${qtimes[@]}"); cm=$(median_of "${ctimes[@]}")
        fl=$(floor_ms "$fkind" "$w" "$h")
        fm=$(awk -v c="$cm" -v f="$fl" 'BEGIN { printf "%.1f", c + f }')
        printf '%-22s %10s  %-24s %10s %9s  %10s %9s\n' "$label" "$pm" "$peer" "$qm" \
            "$(awk -v a="$pm" -v b="$qm" 'BEGIN { printf "%.2f", a / b }')" "$fm" \
            "$(awk -v a="$pm" -v b="$fm" 'BEGIN { printf "%.2f", a / b }')" | tee -a "$REPORT"
    done
done <<< "$PROJECT_OPS"

{
    echo "# floor = median of 'cp IN OUT' in the same rounds + in-process floor (build/floors, best of 5):"
    echo "#   memcpy24 = memcpy of W*H*3 bytes; rand4 = 4*W*H rand() calls (noise);"
    echo "#   atan2 = W*H atan2+sqrt (fun 2); atan2_sq = (2H+1)^2 atan2+sqrt (fun 1's square)."
    echo "# peer = fastest BMP-to-BMP peer for that op and image in results-peers.tsv (peers.sh);"
    echo "#   (default) = no peers.sh result, first peer listed in peer_ops.tbl;"
    echo "#   (codec-only) = no peer has the effect: the fastest plain decode+encode instead."
} | tee -a "$REPORT"
[ $fails -eq 0 ] || { echo "compare.sh: $fails operation(s) failed" >&2; exit 1; }
