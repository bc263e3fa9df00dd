#!/usr/bin/env bash
# Fails when a declaration in LAYER has its definition in a layer above, which
# the include folders cannot catch:
#  - LAYER's objects use a symbol that only a layer above defines;
#  - a layer above defines a member of a class whose other members LAYER
#    defines (classes are named in UpperCamelCase, namespaces in lower case).
# Weak definitions above (inline functions and templates from headers) do not
# count, nor what the layer or a layer below defines itself.
# The names that already run upward are listed in KNOWN, one "layer name" a
# line, the name demangled and without its parameters. The test fails on any
# other, and on a listed one that no longer runs upward, so the list only
# shrinks.
# Usage: upward_links.sh NM KNOWN LAYER LAYER_OBJECTS BELOW_OBJECTS ABOVE_OBJECTS
# OBJECTS are ':'-separated object files.
set -euo pipefail
nm=$1 known=$2 layer=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Mangled symbols of the objects in $1, as nm's options $2... select them.
symbols() {
  local list=$1
  shift
  tr ':' '\n' <<<"$list" | { grep -v '^$' || true; } | xargs -r "$nm" -P "$@" | awk '{print $1 " " $2}'
}
# Code and data defined strongly: not weak, not unique, not local.
strong() { awk '$2 ~ /^[TDBRG]$/ {print $1}' | sort -u; }
# Demangled names without their parameters.
names() { c++filt | sed 's/(.*//' | sort -u; }

symbols "$4:$5" --defined-only | awk '{print $1}' | sort -u >"$work/own"
symbols "$4" -u | awk '{print $1}' | sort -u >"$work/used"
symbols "$4" --defined-only | strong | names >"$work/layer_names"
symbols "$6" --defined-only | strong >"$work/above"

{
  comm -23 "$work/used" "$work/own" | comm -12 - "$work/above" | names
  # The classes whose members the layer defines, and their members defined above.
  sed -nE '/ for /d; s/^(.*::[A-Z][^:]*)::[^:]+$/\1/p' "$work/layer_names" | sort -u >"$work/classes"
  names <"$work/above" | awk -v classes="$work/classes" '
    BEGIN { while ((getline c <classes) > 0) split_class[c] = 1 }
    / for / { next }
    { n = $0; sub(/::[^:]+$/, "", n); if (n in split_class) print $0 }'
} | sort -u >"$work/found"
{ grep -E "^$layer " "$known" || true; } | cut -d' ' -f2- | sort -u >"$work/listed"

status=0
if [ -n "$(comm -23 "$work/found" "$work/listed")" ]; then
  echo "declared in $layer, defined above it (define it in $layer, or declare it where it is defined):" >&2
  comm -23 "$work/found" "$work/listed" | sed 's/^/  /' >&2
  status=1
fi
if [ -n "$(comm -13 "$work/found" "$work/listed")" ]; then
  echo "no longer defined above $layer: remove from $known:" >&2
  comm -13 "$work/found" "$work/listed" | sed "s/^/  $layer /" >&2
  status=1
fi
[ $status -eq 0 ] && echo "$layer: $(wc -l <"$work/found") known names defined above, no other"
exit $status
