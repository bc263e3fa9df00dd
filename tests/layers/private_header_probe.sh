#!/usr/bin/env bash
# Proves that a layer's private headers are private: every header in LAYER_DIR
# outside its interface/ folder, named from LAYER_DIR as the layer's sources
# name it ("tone/column_draws.h"), is found on the include path of the layer
# (OWNER_DIRS) and on that of no other TARGET. The preprocessor alone answers,
# with __has_include: one run for the layer and one for each other target.
# Usage: private_header_probe.sh COMPILER LAYER_DIR OWNER_DIRS [TARGET=DIRS]...
# DIRS are ':'-separated include folders.
set -euo pipefail
compiler=$1 layer_dir=$2 owner=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t headers < <(cd "$layer_dir" && find . -path ./interface -prune -o -name '*.h' -print |
  sed 's|^\./||' | sort)
if [ ${#headers[@]} -eq 0 ]; then
  echo "$layer_dir has no private headers"
  exit 0
fi

# probe FILE CONDITION MESSAGE: an #error for each header where CONDITION
# (with H for __has_include of the header) holds.
probe() {
  local header
  for header in "${headers[@]}"; do
    printf '#if %s\n#error %s %s\n#endif\n' "${2//H/__has_include(\"$header\")}" "$header" "$3"
  done >"$work/$1.cpp"
}
# Runs the preprocessor over FILE with the include folders DIRS, printing the
# probe's errors.
errors() {
  local flags=() dir
  IFS=':' read -r -a dirs <<<"$2"
  for dir in "${dirs[@]}"; do [ -n "$dir" ] && flags+=("-I$dir"); done
  "$compiler" -std=c++20 -E -o /dev/null "${flags[@]}" "$work/$1.cpp" \
    2>&1 | sed -n 's/.*error: \(#error \)\{0,1\}//p' || true
}

probe own '!H' 'is not found in its own layer'
probe other 'H' 'is private to another layer'
status=0
found=$(errors own "$owner")
if [ -n "$found" ]; then
  echo "$found" >&2
  status=1
fi
for entry in "$@"; do
  found=$(errors other "${entry#*=}")
  if [ -n "$found" ]; then
    echo "${entry%%=*} can include:" >&2
    echo "$found" | sed 's/^/  /' >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "${#headers[@]} private headers of $layer_dir: found in their layer, refused by $# other targets"
exit $status
