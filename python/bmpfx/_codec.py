"""Reading and writing BMP files."""

from __future__ import annotations

import io
import os
from typing import BinaryIO, Optional, Union

from . import _bmpfx
from ._errors import DamagedFileError, Error, UnsupportedFileError
from ._header_fields import header_info
from ._image import Image, ImageLike, pixels_of, resolution_of
from ._output_file import write_atomically

__all__ = ["read", "write", "set_max_pixels", "pixel_limit"]

# Images of more pixels are refused before their pixels are allocated.
_MOST_PIXELS = 2**28
_max_pixels = _MOST_PIXELS


def set_max_pixels(count: int) -> None:
    """Sets the most pixels an image that :func:`read` reads may have, 1 to
    2**28 (the default); 0 goes back to the default. A larger image is refused
    with :class:`UnsupportedFileError` before its pixels are allocated, so that
    a header of a few bytes cannot take a gigabyte."""
    global _max_pixels
    if isinstance(count, bool) or not 0 <= int(count) <= _MOST_PIXELS:
        raise ValueError(f"the pixel limit must be 0 to {_MOST_PIXELS}, not {count!r}")
    _max_pixels = int(count) or _MOST_PIXELS


def pixel_limit() -> int:
    """The most pixels :func:`read` takes now (see :func:`set_max_pixels`)."""
    return _max_pixels

Source = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, BinaryIO]
Destination = Union[str, "os.PathLike[str]", BinaryIO]


def read(src: Source, *, allow_truncated: bool = False, max_pixels: int | None = None) -> Image:
    """Reads a BMP file: a path (``str`` or ``os.PathLike``), the file's
    bytes, or a binary file object (read from where it stands to its end).
    Bytes are always the file's contents, never its name: when bytes that
    are no BMP file name an existing file, the error says so.

    Every common variant is read: 1, 2, 4, 8, 16, 24 and 32 bits per pixel,
    run-length (RLE8, RLE4, OS/2 RLE24), top-down, OS/2 core and 2.x headers,
    and bit fields. A 24-bit file loads with alpha 0 (see :class:`Image`).

    Raises :class:`UnsupportedFileError` for data that is not a BMP file bmpfx
    reads (its ``reason`` names another format it is in: "a PNG file"),
    :class:`DamagedFileError` for a file that ends early (unless
    ``allow_truncated``, which keeps the rows that arrived and leaves the rest
    white, or palette entry 0 in a run-length file), ``OSError`` when a path
    cannot be read, ``MemoryError`` when the image does not fit in memory,
    and ``TypeError`` for a file object opened as text.

    An image of more than ``max_pixels`` pixels (by default the module's
    setting, :func:`pixel_limit`) raises :class:`UnsupportedFileError` before
    its pixels are allocated; ``max_pixels`` is 1 to 2**28. A file whose size
    shows it cannot hold its rows raises :class:`DamagedFileError` before its
    pixels are allocated too.
    """
    if max_pixels is None:
        limit = _max_pixels
    elif isinstance(max_pixels, bool) or not 1 <= int(max_pixels) <= _MOST_PIXELS:
        raise ValueError(f"max_pixels must be 1 to {_MOST_PIXELS}, not {max_pixels!r}")
    else:
        limit = int(max_pixels)
    name = None
    if isinstance(src, (str, os.PathLike)):
        name = os.fsdecode(os.fspath(src))
        decoded = _bmpfx.decode_file(os.fsencode(name), bool(allow_truncated), limit)
    else:
        data = _bytes_of(src)
        try:
            decoded = _bmpfx.decode(data, bool(allow_truncated), limit)
        except (UnsupportedFileError, DamagedFileError) as error:
            raise _naming_a_file(error, data) from None
    pixels, depth, palette, resolution, report, head = decoded
    return Image(
        pixels,
        depth=depth,
        palette=palette,
        resolution=resolution,
        info=header_info(head, report, name),
    )


_TEXT_MODE = "the file object must be opened in binary mode ('rb', 'wb'), not as text"


def _bytes_of(src: Source) -> Union[bytes, bytearray, memoryview]:
    if isinstance(src, (bytes, bytearray, memoryview)):
        return src
    if isinstance(src, io.TextIOBase):
        raise TypeError(_TEXT_MODE)
    if hasattr(src, "read"):
        try:
            data = src.read()
        except UnicodeDecodeError:
            raise TypeError(_TEXT_MODE) from None
        if not isinstance(data, (bytes, bytearray)):
            raise TypeError(_TEXT_MODE)
        return data
    raise TypeError(f"read takes a path, bytes or a binary file object, not {type(src).__name__}")


def _naming_a_file(error: Error, data: Union[bytes, bytearray, memoryview]) -> Error:
    """The error of bytes that are no BMP file; when they are the name of a
    file, it says how to read that file instead."""
    if len(data) > 4096:
        return error
    name = bytes(data)
    try:
        exists = b"\0" not in name and os.path.isfile(name)
    except (OSError, ValueError):
        exists = False
    if not exists:
        return error
    hint = (
        f"{error}; {name!r} names a file, but bytes are read as a file's contents; "
        "pass a str or a Path for a file name"
    )
    if isinstance(error, DamagedFileError):
        return DamagedFileError(hint, error.part, error.rows_arrived, error.rows)
    if isinstance(error, UnsupportedFileError):
        return UnsupportedFileError(error.reason, hint)
    return error


# The names of the formats bmpfx does not write, by the end of a file name in
# any letter case, as the program refuses them.
_OTHER_FORMATS = {
    ".png": "PNG",
    ".jpg": "JPEG",
    ".jpeg": "JPEG",
    ".gif": "GIF",
    ".tif": "TIFF",
    ".tiff": "TIFF",
    ".webp": "WebP",
}


def _other_format(path: str) -> Optional[str]:
    lower = path.lower()
    return next((f for end, f in _OTHER_FORMATS.items() if lower.endswith(end)), None)


def write(dst: Destination, image: ImageLike, *, depth: int = 24) -> None:
    """Writes a BMP file at ``depth`` bits per pixel (1, 4, 8, 16, 24 or 32)
    to a path or a binary file object.

    The file holds the bytes the program writes for the same pixels, depth,
    palette and resolution. An :class:`Image` written at its own depth keeps
    its palette, as ``bmpfx convert`` does; at another indexed depth, and for
    an array, each pixel takes the nearest colour of the depth's default
    palette, as ``convert --depth`` gives. An array is written with the
    resolution unset. A path is written as the program writes its outputs:
    to a temporary file beside it, renamed into place only when complete.

    Raises ``ValueError`` for a path ending in .png, .jpg, .jpeg, .gif,
    .tif, .tiff or .webp in any letter case (bmpfx writes BMP files only),
    as the program refuses such an OUT, and for a bad depth; ``OSError``
    naming the path when it cannot be written (``IsADirectoryError`` for a
    folder, as :func:`read` raises); :class:`Error` when writing fails part
    way (the path keeps its old content); ``TypeError`` for a file object
    opened as text.
    """
    if isinstance(dst, (str, os.PathLike)):
        path = os.fsdecode(os.fspath(dst))
        other = _other_format(path)
        if other:
            raise ValueError(
                f"{path} names a {other} file, but bmpfx writes only BMP files: "
                "give it a .bmp name"
            )
    pixels = pixels_of(image)
    palette = None
    if isinstance(image, Image) and image.depth == depth:
        palette = image.palette
    resolution = resolution_of(image)
    if isinstance(dst, (str, os.PathLike)):
        write_atomically(
            path,
            lambda temporary: _bmpfx.encode_file(
                os.fsencode(temporary), pixels, depth, palette, resolution
            ),
        )
    elif isinstance(dst, io.TextIOBase):
        raise TypeError(_TEXT_MODE)
    elif hasattr(dst, "write"):
        dst.write(_bmpfx.encode_bytes(pixels, depth, palette, resolution))
    else:
        raise TypeError(
            f"write takes a path or a binary file object, not {type(dst).__name__}"
        )
