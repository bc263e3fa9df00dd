"""A batch on a Dask cluster writes what `bmpfx batch` writes, and reports
the files that fail without losing the others."""

from __future__ import annotations

import os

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
    with pytest.raises(ValueError, match="unknown operation"):
        bmpfx.dask.batch([SUNRISE], ["blurr=2"], tmp_path)
    with pytest.raises(ValueError, match="would both be written"):
        bmpfx.dask.batch([SUNRISE, tmp_path / "sunrise.bmp"], ["blur=2"], tmp_path / "out")
    with pytest.raises(ValueError, match="would replace it"):
        bmpfx.dask.batch([SUNRISE], ["blur=2"], SUNRISE.parent)
    assert not (tmp_path / "out").exists()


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
