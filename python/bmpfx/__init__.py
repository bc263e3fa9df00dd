"""bmpfx: exact image effects on Windows BMP files, from NumPy.

>>> import bmpfx
>>> image = bmpfx.read("photo.bmp")          # Image: .pixels (h, w, 4) RGBA uint8
>>> out = bmpfx.apply(image, "sample=bilinear", "rotate=30", "blur=3")
>>> bmpfx.write("out.bmp", out)              # the bytes of `bmpfx apply`

Every function that takes an :class:`Image` also takes a ``uint8`` array of
shape (h, w, 3) or (h, w, 4), rows from the top; (h, w, 3) reads with alpha
0, as a 24-bit file does. A Pillow image converts with ``numpy.asarray``.
Results are byte-identical to the ``bmpfx`` program's, on any number of
threads. ``bmpfx.dask.batch`` runs a chain over many files on a Dask cluster.
"""

from __future__ import annotations

from typing import Any

from . import _bmpfx, _operations
from ._codec import read, write
from ._errors import DamagedFileError, Error, UnsupportedFileError
from ._image import Image, ImageLike, PixelArray
from ._operations import *  # noqa: F401,F403  every effect, apply, fun and noise
from ._threads import set_threads, thread_count

__version__ = _bmpfx.__version__

__all__ = [
    "Image",
    "ImageLike",
    "PixelArray",
    "Error",
    "DamagedFileError",
    "UnsupportedFileError",
    "read",
    "write",
    "set_threads",
    "thread_count",
    *_operations.__all__,
]


def __getattr__(name: str) -> Any:
    # bmpfx.dask imports Dask, which takes a while: only when asked for.
    if name == "dask":
        import importlib

        return importlib.import_module(".dask", __name__)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
