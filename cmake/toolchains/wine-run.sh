#!/bin/sh
# wine-run.sh WINE WINESERVER PREFIX PROGRAM [ARGUMENTS...]: runs a Windows
# program under wine in PREFIX, with wine's own messages off. The program's
# standard output and error, and its exit code, are the run's.
#
# The prefix is made on first use. Where no wine server runs for it, one is
# started that stays 30 seconds after its last program (wine-server.sh says
# why), so that the runs of a build's test discovery share it too. The wine
# server and wine's service programs outlive the program, holding the streams
# they were started with: the program writes to files, copied out once it has
# ended, so no reader of its output (ctest, a pipe) waits for them.
set -eu
wine=$1 wineserver=$2 prefix=$3
shift 3
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
# Exits at once, with 2, where a server already holds the prefix.
"$wineserver" -p30 </dev/null >/dev/null 2>&1 || true
if [ ! -f "$prefix/.bmpfx-ready" ]; then
  (
    flock 9
    if [ ! -f "$prefix/.bmpfx-ready" ]; then
      "$wine" wineboot --init </dev/null >/dev/null 2>&1 || true
      touch "$prefix/.bmpfx-ready"
    fi
  ) 9>"$prefix.lock"
fi
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
code=0
"$wine" "$@" >"$out" 2>"$err" || code=$?
cat "$out"
cat "$err" >&2
exit "$code"
