#!/usr/bin/env python3
"""The Python package against the C++ toolkit and the program, each figure
the median of 5 runs, the two sides alternating:

  blur   bmpfx.apply(pixels, "blur=5") on 4000 x 3000, against bmpfx_bench's
         BM_CopyAndBlur5 (a new canvas, a copy of the pixels, the blur);
  codec  bmpfx.read plus bmpfx.write of a 4000 x 3000 24-bit file, in
         process, against `bmpfx convert` less the program's start-up (a
         convert of a 1 x 1 file);
  dask   bmpfx.dask.batch of 200 files of 1024 x 768 on a two-worker
         LocalCluster (processes, one thread and one bmpfx thread each),
         timed from the first submit to the last result, against
         `bmpfx batch -j 2`, in files per second.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_bench.py build/release

Names after the build folder (blur, codec, dask) run only those.
"""

from __future__ import annotations

import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import bmpfx
import bmpfx.dask

ROUNDS = 5


def median_ms(samples):
    return statistics.median(samples) * 1000


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def scene(width, height, seed=1):
    rng = np.random.default_rng(seed)
    pixels = np.empty((height, width, 4), np.uint8)
    pixels[..., 0] = np.linspace(0, 255, width, dtype=np.uint8)[None, :]
    pixels[..., 1] = np.linspace(0, 255, height, dtype=np.uint8)[:, None]
    pixels[..., 2] = rng.integers(0, 256, (height, width), dtype=np.uint8)
    pixels[..., 3] = 0
    return pixels


def cpp_copy_and_blur(build):
    result = subprocess.run(
        [build / "bench" / "bmpfx_bench", "--benchmark_filter=BM_CopyAndBlur5",
         "--benchmark_repetitions=1", "--benchmark_format=json"],
        capture_output=True, text=True, check=True,
    )
    run = json.loads(result.stdout)["benchmarks"][0]
    return run["real_time"] / 1000  # ms -> s


def blur(build):
    pixels = scene(4000, 3000)
    python, cpp = [], []
    for _ in range(ROUNDS):
        python.append(timed(lambda: bmpfx.apply(pixels, "blur=5")))
        cpp.append(cpp_copy_and_blur(build))
    return median_ms(python), median_ms(cpp)


def codec(build, folder):
    program = build / "bmpfx"
    large = folder / "large.bmp"
    tiny = folder / "tiny.bmp"
    bmpfx.write(large, scene(4000, 3000))
    bmpfx.write(tiny, scene(1, 1))
    python, convert, start_up = [], [], []
    for _ in range(ROUNDS):
        python.append(timed(lambda: bmpfx.write(folder / "py.bmp", bmpfx.read(large))))
        convert.append(timed(lambda: subprocess.run([program, "convert", large, folder / "c.bmp"], check=True)))
        start_up.append(timed(lambda: subprocess.run([program, "convert", tiny, folder / "t.bmp"], check=True)))
    return median_ms(python), median_ms(convert) - median_ms(start_up)


def dask_batch(build, folder):
    import distributed

    inputs = folder / "in"
    inputs.mkdir()
    paths = []
    for i in range(200):
        path = inputs / f"{i:03d}.bmp"
        bmpfx.write(path, scene(1024, 768, seed=i))
        paths.append(path)
    operations = ["contrast=1.2", "blur=3"]
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None
    ) as cluster, distributed.Client(cluster) as client:
        client.run(bmpfx.set_threads, 1)
        dask_rates, program_rates = [], []
        for round_ in range(ROUNDS):
            seconds = timed(lambda: bmpfx.dask.batch(paths, operations, folder / f"dask{round_}", client=client))
            dask_rates.append(len(paths) / seconds)
            seconds = timed(lambda: subprocess.run(
                [build / "bmpfx", "batch", "--quiet", "-j", "2", "--out-dir", folder / f"program{round_}",
                 *operations, "--", *paths], check=True))
            program_rates.append(len(paths) / seconds)
    return statistics.median(dask_rates), statistics.median(program_rates)


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/release").resolve()
    parts = set(sys.argv[2:]) or {"blur", "codec", "dask"}
    print(f"load before: {os.getloadavg()[0]:.2f}")
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        if "blur" in parts:
            python, cpp = blur(build)
            print(f"blur=5 4000x3000: apply {python:.0f} ms, C++ copy + blur {cpp:.0f} ms, "
                  f"ratio {python / cpp:.2f}")
        if "codec" in parts:
            python, program = codec(build, folder)
            print(f"read + write 4000x3000 24-bit: package {python:.0f} ms, convert less start-up "
                  f"{program:.0f} ms, ratio {python / program:.2f}")
        if "dask" in parts:
            dask_rate, program_rate = dask_batch(build, folder)
            print(f"batch of 200 1024x768: Dask {dask_rate:.1f} files/s, bmpfx batch -j 2 "
                  f"{program_rate:.1f} files/s, ratio {dask_rate / program_rate:.2f}")
    print(f"load after: {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
