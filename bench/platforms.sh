#!/usr/bin/env bash
# Writes docs/platforms.md from bench/platforms.md.in: the CI step times from
# a saved log of .ci/run (scripts/test.sh announces each step with "== STEP"
# and ends it with "   (STEP: N s)"), and the set-up times from
# bench/setup-times.tsv (written by bench/setup-times.sh).
#   bash bench/platforms.sh [LOG [COMMIT]]
# Without LOG the CI table already in docs/platforms.md is kept. COMMIT is the
# commit the log's run was made at (default: the current one); the log's
# date is its file's time, and the machine is this one unless CI_MACHINE says
# otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/machine.sh
page=docs/platforms.md
template=bench/platforms.md.in
log=${1:-}

ci_table() {
  local log=$1 commit=$2 total
  total=$(sed -n 's/^== all passed in \([0-9]*\) s$/\1/p' "$log" | tail -1)
  echo "Parsed from a log of \`.ci/run\`: commit $commit, $(date -u -r "$log" '+%Y-%m-%d %H:%M UTC'), ${CI_MACHINE:-$(machine_line)}."
  echo
  echo "| step | seconds |"
  echo "|---|---:|"
  # "   (release build: 289 s)": the step's name may itself hold a colon.
  sed -n 's/^   (\(.*\): \([0-9]*\) s)$/| \1 | \2 |/p' "$log"
  if [ -n "$total" ]; then
    echo "| **all passed** | **$total** ($(( (total + 59) / 60 )) min) |"
  else
    echo "| **did not pass** (no \"all passed\" line) | |"
  fi
  # scripts/test.sh without --all runs the same first steps, and stops there.
  local loop
  loop=$(sed -n 's/^   (\(set-up\|release build\|release tests\|asan build\|asan tests\): \([0-9]*\) s)$/\2/p' "$log" |
    awk '{ s += $1 } END { print s + 0 }')
  echo
  echo "The developer's loop, \`bash scripts/test.sh\`, is the first five of these steps: $loop s ($(( (loop + 59) / 60 )) min)."
}

setup_table() {
  local tsv=bench/setup-times.tsv
  if [ ! -f "$tsv" ]; then
    echo "Not measured yet: \`bash bench/setup-times.sh\`."
    return
  fi
  # date  commit  machine  what  seconds  note
  awk -F'\t' 'NR == 1 { printf "Measured by `bash bench/setup-times.sh`: commit %s, %s, %s.\n\n| command | time | what it did |\n|---|---:|---|\n", $2, $1, $3 }
              { printf "| `%s` | %d min %02d s | %s |\n", $4, $5 / 60, $5 % 60, $6 }' "$tsv"
}

if [ -n "$log" ]; then
  [ -f "$log" ] || { echo "no such log: $log" >&2; exit 2; }
  grep -q '^== ' "$log" || { echo "$log holds no '== step' lines: is it a log of .ci/run?" >&2; exit 2; }
  ci=$(ci_table "$log" "${2:-$(commit_line .)}")
elif [ -f "$page" ]; then
  # Keep the table already there: everything after the section's marker.
  ci=$(sed -n '/^<!-- ci-times -->$/,$p' "$page" | tail -n +2)
else
  ci="Not parsed yet: \`bash bench/platforms.sh LOG\` with a saved log of \`.ci/run\`."
fi
setup=$(setup_table)

{
  echo "<!-- Written by bench/platforms.sh from bench/platforms.md.in: edit those, not this page. -->"
  while IFS= read -r line; do
    case $line in
      @SETUP_TIMES@) echo "$setup" ;;
      @CI_TIMES@) echo "<!-- ci-times -->"; echo "$ci" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done < "$template"
} > "$page.tmp"
mv "$page.tmp" "$page"
echo "wrote $page"
