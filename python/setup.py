"""Builds the bmpfx package: setuptools takes the Python files, and the
extension module comes from the project's own CMake build (its
BMPFX_BUILD_PYTHON option), so the module is made from the same toolkit, with
the same flags, as the program. Needs cmake, a C++20 compiler and Debian's
python3-dev and python3-pybind11; nothing is downloaded."""

from __future__ import annotations

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent.parent


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.check_call(
            [
                "cmake",
                "-S",
                str(ROOT),
                "-B",
                str(build),
                "-DCMAKE_BUILD_TYPE=Release",
                "-DBMPFX_BUILD_TESTS=OFF",
                "-DBMPFX_BUILD_BENCH=OFF",
                "-DBMPFX_BUILD_PYTHON=ON",
                f"-DPython_EXECUTABLE={sys.executable}",
            ]
        )
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.check_call(["cmake", "--build", str(build), "--target", "_bmpfx", "-j", jobs])
        built = next((build / "python" / "bmpfx").glob("_bmpfx*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    ext_modules=[Extension("bmpfx._bmpfx", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
