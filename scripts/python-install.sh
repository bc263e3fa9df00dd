#!/usr/bin/env bash
# Installs the Python package into a virtual environment (default .venv) made
# with Debian's interpreter, /usr/bin/python3, so that the environment sees
# Debian's NumPy, pybind11, setuptools and Dask: another python3 first on the
# PATH (pyenv, conda) has none of them, and nothing is downloaded. Installs
# the Debian packages the build needs where they are missing.
#   bash scripts/python-install.sh [VENV]
set -euo pipefail
cd "$(dirname "$0")/.."
venv=${1:-.venv}
python=/usr/bin/python3

bash scripts/install-packages.sh cmake g++ make python3-dev python3-venv python3-setuptools \
  python3-pybind11 python3-numpy python3-distributed

"$python" -m venv --system-site-packages "$venv"
# The extension module's build (CMake, the whole toolkit) uses every core.
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)} \
  "$venv/bin/pip" install -q --no-build-isolation --no-index ./python
"$venv/bin/python" -c 'import bmpfx; print("bmpfx", bmpfx.__version__, "in", "'"$venv"'")'
