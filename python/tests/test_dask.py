"""A batch on a Dask cluster writes what `bmpfx batch` writes, and reports
the files that fail without losing the others."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys

import distributed
import numpy as np
import pytest

import bmpfx
import bmpfx.dask
from conftest import BIT_FIELDS, CORPUS, RLE8, SUNRISE

OPERATIONS = ["contrast=1.2", "noise=0.5", "blur=2"]


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None
    ) as cluster, distributed.Client(cluster) as client:
        yield client


def test_a_batch_equals_the_programs_and_isolates_a_damaged_file(client, program, tmp_path):
    damaged = tmp_path / "damaged.bmp"
    damaged.write_bytes(SUNRISE.read_bytes()[:3000])
    paths = [SUNRISE, RLE8, BIT_FIELDS, CORPUS / "g" / "pal4.bmp", damaged]
    result = program(
        "batch", "--quiet", "-j", 2, "--depth", 32, "--out-dir", tmp_path / "program",
        *OPERATIONS, "--", *paths, check=False,
    )
    assert result.returncode == 1

    report = bmpfx.dask.batch(paths, OPERATIONS, tmp_path / "dask", client=client, depth=32)
    assert report.done == [str(p) for p in paths[:-1]]
    assert list(report.failed) == [str(damaged)] and not report.ok
    assert "file ends inside the pixel data" in report.failed[str(damaged)]
    assert sorted(os.listdir(tmp_path / "dask")) == sorted(os.listdir(tmp_path / "program"))
    for name in os.listdir(tmp_path / "program"):
        assert (tmp_path / "dask" / name).read_bytes() == (tmp_path / "program" / name).read_bytes()

    again = bmpfx.dask.batch(paths, OPERATIONS, tmp_path / "dask", client=client, skip_existing=True)
    assert again.skipped == [str(p) for p in paths[:-1]] and list(again.failed) == [str(damaged)]


def test_a_batch_is_refused_before_any_task_starts(tmp_path):
    sunrise, rle = tmp_path / "sunrise.bmp", tmp_path / "rle.bmp"
    shutil.copy(SUNRISE, sunrise)
    shutil.copy(RLE8, rle)
    # Outputs that are inputs: through a hard link, and a symbolic link to another input.
    (tmp_path / "hard").mkdir()
    os.link(sunrise, tmp_path / "hard" / "sunrise.bmp")
    (tmp_path / "soft").mkdir()
    os.symlink(rle, tmp_path / "soft" / "sunrise.bmp")
    before = sorted(os.walk(tmp_path))
    cases = [
        (([sunrise], ["blurr=2"], tmp_path / "out"), ValueError, "unknown operation"),
        (([sunrise], "blur=2", tmp_path / "out"), TypeError, "not one string"),
        ((str(sunrise), ["blur=2"], tmp_path / "out"), TypeError, "not one path"),
        (([sunrise, 7], ["blur=2"], tmp_path / "out"), TypeError, "not int"),
        (([sunrise, SUNRISE], ["blur=2"], tmp_path / "out"), ValueError, "would both be written"),
        (([sunrise], ["blur=2"], tmp_path), ValueError, "would replace it"),
        (([sunrise], ["blur=2"], tmp_path / "hard"), ValueError,
         f"the output of {sunrise}, {tmp_path / 'hard' / 'sunrise.bmp'}, is the input {sunrise}"),
        (([sunrise, rle], ["blur=2"], tmp_path / "soft"), ValueError,
         f"the output of {sunrise}, {tmp_path / 'soft' / 'sunrise.bmp'}, is the input {rle}"),
    ]
    for arguments, error, message in cases:
        with pytest.raises(error, match=re.escape(message)):
            bmpfx.dask.batch(*arguments)
    assert sorted(os.walk(tmp_path)) == before
    assert (tmp_path / "hard" / "sunrise.bmp").read_bytes() == SUNRISE.read_bytes()


def test_a_file_named_twice_is_skipped_with_a_warning_as_the_program_does(client, program, tmp_path):
    sunrise = tmp_path / "sunrise.bmp"
    shutil.copy(SUNRISE, sunrise)
    os.link(sunrise, tmp_path / "linked.bmp")
    paths = [sunrise, RLE8, tmp_path / "linked.bmp", os.path.join(tmp_path, ".", "sunrise.bmp")]
    result = program("batch", "--out-dir", tmp_path / "program", "negate", "--", *paths)
    with pytest.warns(UserWarning) as warned:
        report = bmpfx.dask.batch(paths, ["negate"], tmp_path / "dask", client=client)
    warnings = [f"{path} is the same file as {sunrise}; skipped" for path in paths[2:]]
    assert [str(w.message) for w in warned if "same file" in str(w.message)] == warnings
    assert all(warning in result.stderr for warning in warnings)
    assert report.done == [str(sunrise), str(RLE8)]
    assert report.skipped == [str(paths[2]), str(paths[3])]
    assert sorted(os.listdir(tmp_path / "dask")) == sorted(os.listdir(tmp_path / "program"))


@pytest.mark.parametrize(
    "body,refused",
    [
        ('if __name__ == "__main__":\n    print(run())', False),
        ("print(run())", True),
        ('if __name__ != "__main__":\n    pass\nelse:\n    print(run())', True),
    ],
    ids=["guarded", "unguarded", "in the else"],
)
def test_the_default_cluster_needs_a_main_guard(tmp_path, body, refused):
    # Dask's worker processes import the script again: unguarded, each would start a cluster.
    script = tmp_path / "script.py"
    script.write_text(
        "import bmpfx.dask\n"
        "def run():\n"
        f"    return bmpfx.dask.batch([{str(SUNRISE)!r}], ['negate'], 'out').done\n" + body + "\n"
    )
    result = subprocess.run(
        [sys.executable, script], cwd=tmp_path, capture_output=True, text=True, timeout=300
    )
    if refused:
        assert result.returncode == 1
        assert result.stderr.endswith(
            f"script.py, line {len(script.read_text().splitlines())}): "
            'put the call under if __name__ == "__main__":, or pass a client\n'
        ), result.stderr
        assert not (tmp_path / "out").exists()
    else:
        assert result.stdout == f"[{str(SUNRISE)!r}]\n", result.stderr


@pytest.mark.parametrize(
    "operations", [["negate", "crop=5,7,2000,1900"], ["crop=5,7,2000,1900", "blur=2"]]
)
def test_a_large_files_rows_give_the_programs_bytes(program, tmp_path, operations):
    # Large enough to be read as rows, a band at a time, as the program reads it.
    pixels = np.random.default_rng(7).integers(0, 256, (2048, 2100, 3), dtype=np.uint8)
    large = tmp_path / "large.bmp"
    bmpfx.write(large, pixels)
    program("apply", large, tmp_path / "program.bmp", *operations)
    assert bmpfx.dask.run_file(str(large), str(tmp_path / "dask.bmp"), operations, 24, False) is None
    assert (tmp_path / "dask.bmp").read_bytes() == (tmp_path / "program.bmp").read_bytes()
