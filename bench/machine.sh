# Sourced by bench/report.sh, bench/platforms.sh and bench/setup-times.sh:
# one line naming this machine, and the commit the tree stands at.
machine_line() {
  local cpu cores mem
  cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
  cores=$(nproc)
  mem=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
  echo "$cores cores ($cpu), $mem, $(uname -sm)"
}
commit_line() {
  local c
  c=$(git -C "$1" rev-parse --short HEAD 2>/dev/null || echo unknown)
  git -C "$1" diff --quiet HEAD 2>/dev/null || c="$c (with changes not committed)"
  echo "$c"
}
