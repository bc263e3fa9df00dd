"""Reading and writing BMP files."""

from __future__ import annotations

import os
from typing import BinaryIO, Union

from . import _bmpfx
from ._header_fields import header_info
from ._image import Image, ImageLike, pixels_of, resolution_of
from ._output_file import write_atomically

__all__ = ["read", "write"]

Source = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, BinaryIO]
Destination = Union[str, "os.PathLike[str]", BinaryIO]


def read(src: Source, *, allow_truncated: bool = False) -> Image:
    """Reads a BMP file: a path (``str`` or ``os.PathLike``), the file's
    bytes, or a binary file object (read from where it stands to its end).

    Every common variant is read: 1, 2, 4, 8, 16, 24 and 32 bits per pixel,
    run-length (RLE8, RLE4, OS/2 RLE24), top-down, OS/2 core and 2.x headers,
    and bit fields. A 24-bit file loads with alpha 0 (see :class:`Image`).

    Raises :class:`UnsupportedFileError` for data that is not a BMP file bmpfx
    reads (its ``reason`` names another format it is in: "a PNG file"),
    :class:`DamagedFileError` for a file that ends early (unless
    ``allow_truncated``, which keeps the rows that arrived and leaves the rest
    white, or palette entry 0 in a run-length file), ``OSError`` when a path
    cannot be read and ``MemoryError`` when the image does not fit in memory.
    """
    name = None
    if isinstance(src, (str, os.PathLike)):
        name = os.fsdecode(os.fspath(src))
        decoded = _bmpfx.decode_file(os.fsencode(name), bool(allow_truncated))
    else:
        decoded = _bmpfx.decode(_bytes_of(src), bool(allow_truncated))
    pixels, depth, palette, resolution, report, head = decoded
    return Image(
        pixels,
        depth=depth,
        palette=palette,
        resolution=resolution,
        info=header_info(head, report, name),
    )


def _bytes_of(src: Source) -> Union[bytes, bytearray, memoryview]:
    if isinstance(src, (bytes, bytearray, memoryview)):
        return src
    if hasattr(src, "read"):
        data = src.read()
        if not isinstance(data, (bytes, bytearray)):
            raise TypeError("the file object must be opened in binary mode")
        return data
    raise TypeError(f"read takes a path, bytes or a binary file object, not {type(src).__name__}")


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
    """
    pixels = pixels_of(image)
    palette = None
    if isinstance(image, Image) and image.depth == depth:
        palette = image.palette
    resolution = resolution_of(image)
    if isinstance(dst, (str, os.PathLike)):
        path = os.fsdecode(os.fspath(dst))
        write_atomically(
            path,
            lambda temporary: _bmpfx.encode_file(
                os.fsencode(temporary), pixels, depth, palette, resolution
            ),
        )
    elif hasattr(dst, "write"):
        dst.write(_bmpfx.encode_bytes(pixels, depth, palette, resolution))
    else:
        raise TypeError(
            f"write takes a path or a binary file object, not {type(dst).__name__}"
        )
