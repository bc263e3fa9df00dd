#!/usr/bin/env bash
# Proves that the layers' private headers are private: a probe including
# HEADER compiles with the include folders of OWNER (the layer it belongs to)
# and fails to compile with those of every other TARGET.
# Usage: private_header_probe.sh COMPILER HEADER OWNER_DIRS [TARGET=DIRS]...
# DIRS are ':'-separated include folders.
set -euo pipefail
compiler=$1 header=$2 owner=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include "%s"\n' "$header" >"$work/probe.cpp"

compiles() {
  local flags=()
  local dir
  IFS=':' read -r -a dirs <<<"$1"
  for dir in "${dirs[@]}"; do [ -n "$dir" ] && flags+=("-I$dir"); done
  "$compiler" -std=c++20 -fsyntax-only "${flags[@]}" "$work/probe.cpp" 2>/dev/null
}

if ! compiles "$owner"; then
  echo "the probe of $header does not compile even in its own layer" >&2
  exit 1
fi
status=0
for entry in "$@"; do
  target=${entry%%=*}
  if compiles "${entry#*=}"; then
    echo "$target can include $header, private to another layer" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "$header: compiles in its layer, refused by $# other targets"
exit $status
