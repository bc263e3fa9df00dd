#!/usr/bin/env bash
# Fails on any #include "../...": a header is reached through its layer's
# include folders or not at all, so a climb out of the folder would get round
# the layers' private headers.
set -euo pipefail
cd "$1"
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"\.\./' \
     --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' \
     --exclude-dir=build --exclude-dir=.git . ; then
  echo "includes that climb out of their folder (above): name the header from a layer's include folder" >&2
  exit 1
fi
