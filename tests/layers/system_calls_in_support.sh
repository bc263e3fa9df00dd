#!/usr/bin/env bash
# Fails when a folder other than support/ includes a header of the operating
# system (POSIX's, Linux's or Windows'): the system's calls are made in
# support/, which gives the layers above, the program (cli/), the shared
# library (entry/), the Python module and the public headers what they need in portable terms.
# The C and C++ libraries' own headers are not the system's.
set -euo pipefail
cd "$1"
folders=(math parallel bitmap bmp canvas effects pipeline cli entry include python/src)
system='unistd|fcntl|dirent|dlfcn|poll|pthread|sched|semaphore|signal|spawn|termios|pwd|grp|libgen|glob|fnmatch|ftw|syslog|netdb|err|execinfo|malloc|alloca|stdio_ext|ucontext|wordexp|io|direct|process|share|(sys|linux|asm|netinet|arpa|mach)/[a-z0-9_/]+|win[a-z0-9_]*|[a-z]*api|shlobj|ws2[a-z0-9_]*|ntstatus|sdkddkver'
if grep -rniE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<((${system})\.h|csignal)>" \
     --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' "${folders[@]}"; then
  echo "the operating system's headers above (call the system from support/ instead)" >&2
  exit 1
fi
echo "no system header outside support/ in: ${folders[*]}"
