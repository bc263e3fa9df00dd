#!/bin/sh
# wine-server.sh WINESERVER PREFIX start|stop: one wine server for a whole
# test run in PREFIX, started before the first test and stopped after the
# last (a CTest fixture, tests/CMakeLists.txt).
#
# Left to itself, a wine program starts a server when none runs, and the
# server shuts down as soon as its last program ends (Debian starts it with
# -p0). Tests run in parallel then meet a server that is shutting down: one
# that had just connected was cut off ("wine client error:0: recvmsg:
# Connection reset by peer"), and every new server boots the prefix's
# services again. A server that persists serves the whole run. It ends by
# itself a minute after its last program, should the run be interrupted
# before "stop".
set -eu
wineserver=$1 prefix=$2 action=$3
export WINEPREFIX="$prefix"
case "$action" in
  start)
    mkdir -p "$prefix"
    # A server left by the build (its test discovery) or by an earlier run.
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1
    # The server forks into the background once it listens; its streams
    # go nowhere, so that ctest does not wait for them.
    "$wineserver" -p60 </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1
    ;;
  *)
    echo "usage: wine-server.sh WINESERVER PREFIX start|stop" >&2
    exit 2
    ;;
esac
