"""The pixel limit, and a header that claims a huge image without its pixels."""

from __future__ import annotations

import struct
import subprocess
import sys
import textwrap

import pytest

import bmpfx

from conftest import SUNRISE


def _header_only(width: int, height: int) -> bytes:
    """The 54 header bytes of a 24-bit image, and no pixel data."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 0, 0, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54, 0, 0, 54) + info


def test_the_limit_is_a_keyword_and_a_setting():
    image = bmpfx.read(SUNRISE)
    pixels = image.width * image.height
    message = f"{image.width} x {image.height} is {pixels} pixels, more than the limit of {pixels - 1}"
    with pytest.raises(bmpfx.UnsupportedFileError, match=message):
        bmpfx.read(SUNRISE, max_pixels=pixels - 1)
    assert bmpfx.read(SUNRISE, max_pixels=pixels).width == image.width
    try:
        bmpfx.set_max_pixels(pixels - 1)
        assert bmpfx.pixel_limit() == pixels - 1
        with pytest.raises(bmpfx.UnsupportedFileError, match=message):
            bmpfx.read(SUNRISE.read_bytes())
        assert bmpfx.read(SUNRISE, max_pixels=pixels).width == image.width
    finally:
        bmpfx.set_max_pixels(0)
    assert bmpfx.pixel_limit() == 2**28
    for bad in (0, 2**28 + 1, True):
        with pytest.raises(ValueError):
            bmpfx.read(SUNRISE, max_pixels=bad)
    with pytest.raises(ValueError):
        bmpfx.set_max_pixels(-1)


def test_a_header_alone_is_refused_before_its_image_is_allocated(tmp_path):
    # Under an address-space limit far below the gigabyte the header claims,
    # the refusal names the damage, never memory.
    path = tmp_path / "header.bmp"
    path.write_bytes(_header_only(16383, 16383))
    script = textwrap.dedent(
        f"""
        import resource, bmpfx
        with open("/proc/self/status") as status:
            size = next(int(line.split()[1]) for line in status if line.startswith("VmSize"))
        resource.setrlimit(resource.RLIMIT_AS, ((size + 200 * 1024) * 1024,) * 2)
        for source in ({str(path)!r}, open({str(path)!r}, "rb").read()):
            try:
                bmpfx.read(source)
            except bmpfx.DamagedFileError as error:
                print(error)
        """
    )
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert run.stdout.count("file ends inside the pixel data (0 of 16383 rows)") == 2, run.stdout
