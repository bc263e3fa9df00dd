#!/usr/bin/env bash
# Times the README's two set-up commands from a clean state on this machine
# and writes bench/setup-times.tsv, which bench/platforms.sh puts into
# docs/platforms.md: `bash scripts/demo.sh` (its build folder removed first)
# and `bash scripts/python-install.sh` into a fresh virtual environment. No
# compiler cache is used. Packages already installed are not installed again:
# the table says which were missing.
#   bash bench/setup-times.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/machine.sh
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
tsv=bench/setup-times.tsv
date=$(date -u '+%Y-%m-%d %H:%M UTC')
commit=$(commit_line .)
machine="$(machine_line), load average $(cut -d' ' -f1 /proc/loadavg) at the start"
venv=$(mktemp -d)/venv
trap 'rm -rf "$(dirname "$venv")"' EXIT

# time_it NAME NOTE COMMAND...: the seconds COMMAND took, and the packages it installed.
time_it() {
  local name=$1 note=$2 start log status
  shift 2
  log=$(mktemp)
  start=$(date +%s%N)
  status=0
  "$@" >"$log" 2>&1 || status=$?
  local seconds
  seconds=$(( ($(date +%s%N) - start + 500000000) / 1000000000 ))
  if [ "$status" != 0 ]; then cat "$log" >&2; echo "$name failed ($status)" >&2; exit 1; fi
  local installed
  installed=$(sed -n 's/^Installing: //p' "$log")
  rm -f "$log"
  printf '%s\t%s\t%s\t%s\t%d\t%s\n' "$date" "$commit" "$machine" "$name" "$seconds" \
    "${installed:+installed $installed; }$note" >>"$tsv.tmp"
}

rm -f "$tsv.tmp"
rm -rf build/demo-build build/demo
time_it "bash scripts/demo.sh" "builds the program and the shared library, no compiler cache" bash scripts/demo.sh
rm -rf python/build
time_it "bash scripts/python-install.sh" "a fresh venv; pip builds the toolkit and the extension module" bash scripts/python-install.sh "$venv"
mv "$tsv.tmp" "$tsv"
echo "wrote $tsv"
