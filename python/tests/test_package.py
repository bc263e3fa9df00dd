"""The package as a user meets it: importing it, its help and its types."""

from __future__ import annotations

import os
import pydoc
import subprocess
import sys
import textwrap

import bmpfx
from conftest import ROOT


def test_importing_from_the_source_folder_says_what_is_wrong():
    # Python finds python/bmpfx, which has no native module, before the installed package.
    result = subprocess.run(
        [sys.executable, "-c", "import bmpfx"], cwd=ROOT / "python", capture_output=True, text=True
    )
    assert result.returncode == 1
    assert "bmpfx's source, without its native module: run Python from another" in result.stderr
    assert "circular import" not in result.stderr


def test_dask_is_imported_on_first_use():
    script = (
        "import sys, bmpfx; assert 'distributed' not in sys.modules; "
        "print(bmpfx.dask.batch.__name__)"
    )
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert result.stdout == "batch\n", result.stderr
    assert "dask" in dir(bmpfx)


def test_help_shows_the_interface_once():
    text = pydoc.render_doc(bmpfx, renderer=pydoc.plaintext)
    assert "__getattr__" not in text
    contents = text.split("PACKAGE CONTENTS\n")[1].split("\n\n")[0].split()
    assert [name for name in contents if not name.startswith("_")] == ["dask"]
    assert " ".join(text.split()).count("lock is released") == 1
    assert "class Image" in text
    assert "class DamagedFileError in module bmpfx\n" in pydoc.render_doc(
        bmpfx.DamagedFileError, renderer=pydoc.plaintext
    )


def test_type_checkers_see_every_name_and_the_named_values(tmp_path):
    # mypy (Debian's python3-mypy) over a caller's code: each line marked "bad" is an error.
    code = textwrap.dedent(
        """
        import bmpfx

        image = bmpfx.read("photo.bmp")
        bmpfx.blurr(image, 3)  # bad
        bmpfx.dask.batch(["a.bmp"], ["blur=3"], "out")
        bmpfx.dask.bach(["a.bmp"], ["blur=3"], "out")  # bad
        bmpfx.rotate(image, 30, sample="bilinear")
        bmpfx.rotate(image, 30, sample=2)
        bmpfx.rotate(image, 30, sample="bilnear")  # bad
        bmpfx.isolate(image, "alpha")
        bmpfx.isolate(image, "purple")  # bad
        bmpfx.rescale(image, "F", 320)
        bmpfx.rescale(image, "X", 320)  # bad
        """
    )
    (tmp_path / "caller.py").write_text(code)
    # mypy finds an installed package itself, and one on PYTHONPATH through MYPYPATH.
    package = os.path.dirname(bmpfx.__path__[0])
    installed = os.path.basename(package) in ("site-packages", "dist-packages")
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir", "/dev/null",
         "--follow-imports", "silent", "caller.py"],
        cwd=tmp_path, capture_output=True, text=True,
        env={"PATH": "/usr/bin", **({} if installed else {"MYPYPATH": package})},
    )
    assert "No module named mypy" not in result.stderr, "install Debian's python3-mypy"
    bad = sorted(int(line.split(":")[1]) for line in result.stdout.splitlines() if ": error:" in line)
    marked = [number for number, line in enumerate(code.splitlines(), 1) if line.endswith("# bad")]
    assert bad == marked, result.stdout
