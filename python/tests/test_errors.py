"""Every failure is an exception of its kind, with the program's reason."""

from __future__ import annotations

import io
import json
import os
import pickle
import shutil
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import bmpfx
from conftest import SUNRISE


def cut(path, size):
    return path.read_bytes()[:size]


def test_a_damaged_file_says_where_it_ends_and_reads_with_allow_truncated():
    data = cut(SUNRISE, 54 + 13 * 96 * 3 + 7)
    with pytest.raises(bmpfx.DamagedFileError) as caught:
        bmpfx.read(data)
    error = caught.value
    assert (error.part, error.rows_arrived, error.rows) == ("pixel data", 13, 64)
    assert "file ends inside the pixel data (13 of 64 rows)" in str(error)
    assert isinstance(error, bmpfx.Error)

    image = bmpfx.read(data, allow_truncated=True)
    whole = bmpfx.read(SUNRISE)
    # Rows are stored bottom-up: the 13 that arrived are the bottom ones.
    assert np.array_equal(image.pixels[-13:], whole.pixels[-13:])
    assert (image.pixels[:-14] == (255, 255, 255, 0)).all()
    assert image.info["damaged"] and not image.info["readable"]


def test_a_large_file_read_as_it_arrives_gives_what_its_bytes_give(tmp_path):
    # From 16 MiB on a path is decoded a band at a time, as the program reads it.
    pixels = np.random.default_rng(3).integers(0, 256, (2400, 2400, 3), dtype=np.uint8)
    path = tmp_path / "large.bmp"
    bmpfx.write(path, pixels)
    data = path.read_bytes()
    assert len(data) > 16 << 20
    image = bmpfx.read(path)
    assert np.array_equal(image.pixels[..., :3], pixels)
    assert image.info == {**bmpfx.read(data).info, "file": str(path)}

    path.write_bytes(data[: len(data) // 2])
    with pytest.raises(bmpfx.DamagedFileError) as from_path:
        bmpfx.read(path)
    with pytest.raises(bmpfx.DamagedFileError) as from_bytes:
        bmpfx.read(data[: len(data) // 2])
    assert (from_path.value.part, from_path.value.rows_arrived) == (
        from_bytes.value.part,
        from_bytes.value.rows_arrived,
    )
    cut = bmpfx.read(path, allow_truncated=True)
    assert np.array_equal(cut.pixels, bmpfx.read(data[: len(data) // 2], allow_truncated=True).pixels)


@pytest.mark.parametrize(
    "data,reason",
    [
        (b"\x89PNG\r\n\x1a\n" + bytes(100), "a PNG file"),
        (b"\xff\xd8\xff\xe0" + bytes(100), "a JPEG file"),
        (b"GIF89a" + bytes(100), "a GIF file"),
        (b"MB" + bytes(100), "not a BMP file"),
        (b"", "file ends inside the headers"),
        (cut(SUNRISE, 30), "file ends inside"),
        (cut(SUNRISE, 28) + (7).to_bytes(2, "little") + cut(SUNRISE, 100)[30:], "7"),
    ],
    ids=["png", "jpeg", "gif", "other", "empty", "short header", "bit count"],
)
def test_data_bmpfx_does_not_read_is_unsupported(data, reason):
    with pytest.raises(bmpfx.UnsupportedFileError) as caught:
        bmpfx.read(data)
    assert reason in caught.value.reason


@pytest.mark.parametrize("size", [100, 17 << 20], ids=["small", "read as it arrives"])
def test_a_file_of_another_format_is_named(tmp_path, size):
    path = tmp_path / "photo.bmp"
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + bytes(size))
    with pytest.raises(bmpfx.UnsupportedFileError) as caught:
        bmpfx.read(path)
    assert caught.value.reason == "a PNG file"


def test_paths_that_cannot_be_read_or_written_raise_os_errors_naming_them(tmp_path):
    image = bmpfx.read(SUNRISE)
    missing_folder = tmp_path / "no" / "such" / "folder.bmp"
    cases = [
        (lambda: bmpfx.read(tmp_path / "missing.bmp"), FileNotFoundError, tmp_path / "missing.bmp"),
        (lambda: bmpfx.read(tmp_path), IsADirectoryError, tmp_path),
        (lambda: bmpfx.write(tmp_path, image), IsADirectoryError, tmp_path),
        (lambda: bmpfx.write(missing_folder, image), FileNotFoundError, missing_folder),
    ]
    for call, kind, path in cases:
        with pytest.raises(kind) as caught:
            call()
        assert caught.value.filename == str(path)
    assert os.listdir(tmp_path) == []


def test_a_write_that_fails_part_way_names_the_path_and_leaves_no_file(tmp_path):
    # A file size limit of 4 KiB stops the write inside the pixels.
    script = textwrap.dedent(
        """
        import resource, signal, sys, numpy, bmpfx
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
        try:
            bmpfx.write(sys.argv[1], numpy.zeros((300, 300, 3), numpy.uint8))
        except bmpfx.Error as error:
            print(error)
        """
    )
    out = tmp_path / "out.bmp"
    result = subprocess.run([sys.executable, "-c", script, out], capture_output=True, text=True)
    assert result.stdout == f"cannot write {out}: File too large\n", result.stderr
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize(
    "name,format",
    [("x.png", "PNG"), ("X.JPG", "JPEG"), ("a.Jpeg", "JPEG"), ("b.tiff", "TIFF"),
     ("c.WebP", "WebP"), ("d.gif", "GIF")],
)
def test_a_path_of_another_format_is_refused_as_the_program_refuses_it(
    program, tmp_path, name, format
):
    result = program("convert", SUNRISE, tmp_path / name, check=False)
    with pytest.raises(ValueError) as caught:
        bmpfx.write(tmp_path / name, bmpfx.read(SUNRISE))
    assert str(caught.value) == (
        f"{tmp_path / name} names a {format} file, but bmpfx writes only BMP files: "
        "give it a .bmp name"
    )
    assert str(caught.value) in result.stderr
    assert os.listdir(tmp_path) == []


def test_bytes_are_contents_and_say_so_when_they_name_a_file(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    shutil.copy(SUNRISE, "photo.bmp")
    for name in (b"photo.bmp", os.fsencode(tmp_path / "photo.bmp"), bytearray(b"photo.bmp")):
        with pytest.raises(bmpfx.UnsupportedFileError) as caught:
            bmpfx.read(name)
        assert str(caught.value) == (
            f"not a BMP file; {bytes(name)!r} names a file, but bytes are read as a file's "
            "contents; pass a str or a Path for a file name"
        )
        assert caught.value.reason == "not a BMP file"
        assert pickle.loads(pickle.dumps(caught.value)).args == caught.value.args
    with pytest.raises(bmpfx.UnsupportedFileError) as caught:
        bmpfx.read(b"missing.bmp")
    assert str(caught.value) == "not a BMP file"


def test_a_file_object_opened_as_text_is_a_type_error(tmp_path):
    image = bmpfx.read(SUNRISE)
    with open(SUNRISE, encoding="utf-8") as text, pytest.raises(TypeError, match="binary mode"):
        bmpfx.read(text)
    with open(tmp_path / "out.bmp", "w") as text, pytest.raises(TypeError, match="binary mode"):
        bmpfx.write(text, image)
    with pytest.raises(TypeError, match="binary mode"):
        bmpfx.write(io.StringIO(), image)


@pytest.mark.parametrize(
    "arguments,error,message",
    [
        (dict(pixels=[[[0, 0, 0]]]), TypeError,
         "pixels must be a NumPy uint8 array of shape (height, width, 3) or (height, width, 4), "
         "not a list"),
        (dict(pixels=np.zeros((2, 2, 3), np.float32)), TypeError, "not a float32 array"),
        (dict(pixels=np.zeros((2, 2), np.uint8)), ValueError, "not (2, 2)"),
        (dict(pixels=np.zeros((0, 2, 4), np.uint8)), ValueError, "at least one row"),
        (dict(depth=12), ValueError, "depth must be 1, 4, 8, 16, 24 or 32, not 12"),
        (dict(depth=True), ValueError, "not True"),
        (dict(depth=8, palette=np.zeros((16, 4), np.uint8)), ValueError,
         "a 8-bit palette has the shape (256, 4), not (16, 4)"),
        (dict(depth=8, palette=[[0, 0, 0, 0]] * 256), TypeError,
         "palette must be a NumPy uint8 array of shape (256, 4), not a list"),
        (dict(palette=np.zeros((256, 4), np.uint8)), ValueError, "a 24-bit image has no palette"),
        (dict(resolution=(2**40, 5)), ValueError, "resolution (1099511627776, 5) is out of range"),
        (dict(resolution=(1, 2, 3)), TypeError,
         "resolution must be two whole numbers (x, y), not (1, 2, 3)"),
        (dict(resolution=(0.5, 2)), TypeError, "resolution must be two whole numbers"),
        (dict(info=[]), TypeError, "info must be a dict or None, not list"),
    ],
)
def test_an_image_checks_its_fields_with_short_messages(arguments, error, message):
    fields = {"pixels": np.zeros((500, 500, 4), np.uint8), **arguments}
    with pytest.raises(error) as caught:
        bmpfx.Image(**fields)
    assert message in str(caught.value) and len(str(caught.value)) < 120


@pytest.mark.parametrize(
    "call,message",
    [
        (lambda im: bmpfx.apply(im, "blurr=3"), "unknown operation: blurr (did you mean blur?)"),
        (lambda im: bmpfx.blur(im, 7), "blur=7: the kernel must be 2, 3, 4 or 5, not 7"),
        (lambda im: bmpfx.noise(im, -1), "the amount must be"),
        (lambda im: bmpfx.apply(im, "noise=nan"), "noise=nan: the amount must be a number of 0 or more"),
        (lambda im: bmpfx.crop(im, 90, 0, 10, 10), "crop=90,0,10,10 reaches outside the 96 x 64 image"),
        (lambda im: bmpfx.resize(im, 0.001, 1), "would become 0 x 64 pixels"),
        (lambda im: bmpfx.apply(im, "edges=1"), "edges takes no value"),
        (lambda im: bmpfx.fun(im, 3), "the mode must be 0, 1 or 2, not 3"),
        (lambda im: bmpfx.write("/dev/null", im, depth=12), "depth must be 1, 4, 8, 16, 24 or 32"),
    ],
)
def test_a_bad_operand_is_a_value_error_with_the_programs_reason(call, message):
    with pytest.raises(ValueError) as caught:
        call(bmpfx.read(SUNRISE))
    assert message in str(caught.value)
    assert "bmpfx:" not in str(caught.value) and "usage" not in str(caught.value)


def test_an_operation_that_cannot_run_is_an_error(tmp_path):
    white = np.full((8, 8, 4), 255, np.uint8)
    with pytest.raises(bmpfx.Error, match="entirely opaque white"):
        bmpfx.trim(white)
    with pytest.raises(bmpfx.Error, match="paste: cannot read .*missing.bmp: no such file"):
        bmpfx.apply(white, f"paste={tmp_path / 'missing.bmp'},0,0")


def test_arrays_of_another_kind_are_refused():
    with pytest.raises(TypeError, match="uint8"):
        bmpfx.blur(np.zeros((4, 4, 4), np.float32), 3)
    with pytest.raises(ValueError, match="shape"):
        bmpfx.blur(np.zeros((4, 4, 2), np.uint8), 3)
    with pytest.raises(ValueError, match="convert\\('RGB'\\)"):
        bmpfx.blur(np.zeros((4, 4), np.uint8), 3)
    with pytest.raises(ValueError, match="at least one row"):
        bmpfx.blur(np.zeros((0, 4, 3), np.uint8), 3)


def test_exceptions_survive_pickling():
    damaged = pickle.loads(pickle.dumps(bmpfx.DamagedFileError("cut", "palette", 0, 9)))
    assert (str(damaged), damaged.part, damaged.rows_arrived, damaged.rows) == ("cut", "palette", 0, 9)
    unsupported = pickle.loads(pickle.dumps(bmpfx.UnsupportedFileError("not a BMP file")))
    assert unsupported.reason == "not a BMP file"


def test_running_out_of_memory_is_a_memory_error():
    # A process whose address space leaves no room for a second 256 MB image.
    script = textwrap.dedent(
        """
        import resource, numpy, bmpfx
        pixels = numpy.zeros((8000, 8000, 4), numpy.uint8)
        pixels.fill(7)
        with open("/proc/self/statm") as f:
            used = int(f.read().split()[0]) * resource.getpagesize()
        resource.setrlimit(resource.RLIMIT_AS, (used + (128 << 20),) * 2)
        try:
            bmpfx.brightness(pixels, 1.5)
        except MemoryError as error:
            print("MemoryError", error)
        """
    )
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert result.stdout.startswith("MemoryError"), result.stderr


def test_file_names_that_are_not_utf8_keep_their_bytes(program, tmp_path):
    name = os.fsdecode(os.fsencode(tmp_path) + b"/photo\xff.bmp")
    shutil.copy(SUNRISE, os.fsencode(name))
    image = bmpfx.read(name)
    assert image.info["file"] == name
    assert image.info["file_hex"] == os.fsencode(name).hex()
    assert image.info["file_hex"] == json.loads(program("info", "--json", name).stdout)["file_hex"]
    assert "file_hex" not in bmpfx.read(SUNRISE).info
    pasted = bmpfx.apply(image, f"paste={name},5,5")
    assert np.array_equal(pasted.pixels, bmpfx.paste(image, image, 5, 5).pixels)
    bmpfx.write(name, pasted)
    assert np.array_equal(bmpfx.read(name).pixels, pasted.pixels)
    missing = os.fsdecode(os.fsencode(tmp_path) + b"/gone\xfe.bmp")
    with pytest.raises(bmpfx.Error) as caught:
        bmpfx.apply(image, f"paste={missing},0,0")
    assert missing in str(caught.value)
    with pytest.raises(FileNotFoundError) as caught:
        bmpfx.read(missing)
    assert caught.value.filename == missing
