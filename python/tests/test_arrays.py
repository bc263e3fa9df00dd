"""Arrays in and out: Pillow round trips, no writes into the caller's array,
results that own their memory."""

from __future__ import annotations

import io

import numpy as np
import PIL.Image
import pytest

import bmpfx
from conftest import CORPUS, RLE8, SUNRISE


@pytest.mark.parametrize("path", [SUNRISE, RLE8, CORPUS / "g" / "rgb32.bmp"], ids=lambda p: p.name)
def test_bmpfx_reads_what_pillow_reads(path):
    # Pillow 9.4 reads a 32-bit BI_RGB file as RGB: compare colours only.
    expected = np.asarray(PIL.Image.open(path).convert("RGB"))
    assert np.array_equal(bmpfx.read(path).pixels[..., :3], expected)


@pytest.mark.parametrize("depth,mode", [(24, "RGB"), (32, "RGB"), (8, "P"), (1, "1")])
def test_pillow_reads_what_bmpfx_writes(depth, mode):
    image = bmpfx.read(SUNRISE)
    if depth < 24:
        image = bmpfx.posterize(image, 1)  # colours the default palettes hold
    buffer = io.BytesIO()
    bmpfx.write(buffer, image, depth=depth)
    buffer.seek(0)
    opened = PIL.Image.open(buffer)
    assert opened.mode == mode
    colours = np.asarray(opened.convert("RGB"))
    if depth >= 24:
        assert np.array_equal(colours, image.pixels[..., :3])
    else:
        assert np.array_equal(colours, bmpfx.read(buffer.getvalue()).pixels[..., :3])


def test_a_pillow_image_is_an_rgb_array_with_alpha_0(program, tmp_path):
    rgb = PIL.Image.open(SUNRISE).convert("RGB")
    rgb.save(tmp_path / "pillow.bmp")
    program("apply", tmp_path / "pillow.bmp", tmp_path / "program.bmp", "contrast=1.3")
    bmpfx.write(tmp_path / "package.bmp", bmpfx.contrast(np.asarray(rgb), 1.3))
    assert (tmp_path / "package.bmp").read_bytes() == (tmp_path / "program.bmp").read_bytes()
    as_read = bmpfx.read(tmp_path / "pillow.bmp")
    assert np.array_equal(bmpfx.apply(np.asarray(rgb)).pixels, as_read.pixels)
    assert (as_read.pixels[..., 3] == 0).all()


def test_no_call_writes_into_the_callers_array_and_results_own_their_memory():
    pixels = np.ascontiguousarray(bmpfx.read(SUNRISE).pixels)
    before = pixels.copy()
    pixels.flags.writeable = False  # any write into it would raise
    for call in (
        lambda a: bmpfx.blur(a, 3),
        lambda a: bmpfx.noise(a),
        lambda a: bmpfx.fun(a, 1),
        lambda a: bmpfx.paste(a, a, 3, 3),
        lambda a: bmpfx.apply(a, "floyd-steinberg=1", "sharpen=2"),
    ):
        result = call(pixels)
        assert result.pixels.flags.c_contiguous and result.pixels.flags.writeable
        assert result.pixels.base is not None and not np.shares_memory(result.pixels, pixels)
    assert np.array_equal(pixels, before)


def test_strided_views_read_and_write_as_their_copies(tmp_path):
    whole = bmpfx.read(SUNRISE).pixels
    for view in (whole[::-1], whole[:, ::2], whole[5:40, 3:90, :3], whole[..., [2, 1, 0, 3]]):
        copy = np.ascontiguousarray(view)
        assert np.array_equal(bmpfx.mosaic(view, 5).pixels, bmpfx.mosaic(copy, 5).pixels)
        # A path takes rows straight from the array; a file object goes through a bitmap.
        for depth in (24, 32):
            bmpfx.write(tmp_path / "view.bmp", view, depth=depth)
            buffer = io.BytesIO()
            bmpfx.write(buffer, copy, depth=depth)
            assert (tmp_path / "view.bmp").read_bytes() == buffer.getvalue()


def test_an_image_carries_the_files_description():
    image = bmpfx.read(RLE8)
    assert (image.depth, image.palette.shape, image.pixels.shape) == (8, (256, 4), (64, 127, 4))
    assert image.info["compression"] == "RLE8" and image.info["biCompression"] == 1
    assert np.asarray(image) is image.pixels
    palette_rows = {tuple(entry) for entry in image.palette}
    assert {tuple(p) for p in image.pixels.reshape(-1, 4)} <= palette_rows
