"""Shared fixtures, and the rule that a run with a skipped test fails."""

from __future__ import annotations

import os
import pathlib
import shutil
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SUNRISE = ROOT / "samples" / "sunrise.bmp"
CORPUS = ROOT / "tests" / "corpus" / "bmpsuite"
# An 8-bit run-length file with a palette, and a 32-bit bit-field file.
RLE8 = CORPUS / "g" / "pal8rle.bmp"
BIT_FIELDS = CORPUS / "g" / "rgb32bf.bmp"
FILES = [SUNRISE, RLE8, BIT_FIELDS]


def program_path() -> str:
    path = os.environ.get("BMPFX_PROGRAM") or shutil.which("bmpfx")
    if not path:
        raise RuntimeError("set BMPFX_PROGRAM to the bmpfx program, or put it on PATH")
    return path


@pytest.fixture(scope="session")
def program():
    """Runs the bmpfx program; raises with its messages when it fails."""
    path = program_path()

    def run(*args, check=True):
        result = subprocess.run(
            [path, *map(str, args)], capture_output=True, text=True, check=False
        )
        if check and result.returncode != 0:
            raise AssertionError(f"bmpfx {' '.join(map(str, args))}: {result.stderr}")
        return result

    return run


def pytest_sessionfinish(session, exitstatus):
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if reporter is not None and reporter.stats.get("skipped"):
        reporter.write_line("a skipped test fails the run: every test must run here", red=True)
        session.exitstatus = pytest.ExitCode.TESTS_FAILED
