"""Threads: the interpreter's lock is released while bmpfx works, and random
draws of concurrent calls never interleave."""

from __future__ import annotations

import os
import subprocess
import sys
import threading
import time

import numpy as np

import bmpfx
from conftest import SUNRISE


def test_other_threads_run_while_a_large_blur_does():
    pixels = np.random.default_rng(1).integers(0, 256, (3000, 4000, 4), dtype=np.uint8)
    counter = [0]
    stop = threading.Event()

    def count():
        while not stop.is_set():
            counter[0] += 1

    thread = threading.Thread(target=count)
    bmpfx.set_threads(1)  # leave the counter a core
    try:
        thread.start()
        start, began = time.perf_counter(), counter[0]
        time.sleep(0.1)
        rate = (counter[0] - began) / (time.perf_counter() - start)
        start, before = time.perf_counter(), counter[0]
        bmpfx.blur(pixels, 5)
        seconds, advanced = time.perf_counter() - start, counter[0] - before
    finally:
        stop.set()
        thread.join()
        bmpfx.set_threads(0)
    # Holding the lock, the blur would let the counter run one switch
    # interval (5 ms) at most.
    assert seconds > 0.05
    assert advanced > 0.1 * rate * seconds, (advanced, rate, seconds)


def test_concurrent_noise_draws_in_runs_of_one_call():
    image = bmpfx.read(SUNRISE)
    bmpfx.reset_random()
    first, second = bmpfx.noise(image).pixels, bmpfx.noise_dither(image, 2).pixels
    bmpfx.reset_random()
    other_first = bmpfx.noise_dither(image, 2).pixels
    other_second = bmpfx.noise(image).pixels
    for _ in range(5):
        bmpfx.reset_random()
        results = {}
        threads = [
            threading.Thread(target=lambda: results.update(noise=bmpfx.noise(image).pixels)),
            threading.Thread(
                target=lambda: results.update(dither=bmpfx.noise_dither(image, 2).pixels)
            ),
        ]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        in_order = np.array_equal(results["noise"], first) and np.array_equal(results["dither"], second)
        reversed_ = np.array_equal(results["dither"], other_first) and np.array_equal(
            results["noise"], other_second
        )
        assert in_order or reversed_


def test_the_environment_sets_the_default_thread_count():
    script = "import bmpfx; bmpfx.set_threads(2); bmpfx.set_threads(0); print(bmpfx.thread_count())"
    result = subprocess.run(
        [sys.executable, "-c", script],
        env={**os.environ, "BMPFX_THREADS": "3"},
        capture_output=True,
        text=True,
        check=True,
    )
    assert result.stdout.split() == ["3"]


def test_results_are_the_same_bytes_on_one_thread_and_on_several():
    image = bmpfx.read(SUNRISE)
    results = []
    for count in (1, 3):
        bmpfx.set_threads(count)
        assert bmpfx.thread_count() == count
        results.append(bmpfx.apply(image, "sample=bilinear", "rotate=30", "blur=5").pixels)
    bmpfx.set_threads(0)
    assert np.array_equal(*results)
