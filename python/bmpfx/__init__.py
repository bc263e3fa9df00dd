"""bmpfx: exact image effects on Windows BMP files, from NumPy.

>>> import bmpfx
>>> image = bmpfx.read("photo.bmp")          # Image: .pixels (h, w, 4) RGBA uint8
>>> out = bmpfx.apply(image, "sample=bilinear", "rotate=30", "blur=3")
>>> bmpfx.write("out.bmp", out)              # the bytes of `bmpfx apply`

Every function that takes an :class:`Image` also takes a ``uint8`` array of
shape (h, w, 3) or (h, w, 4), rows from the top; (h, w, 3) reads with alpha
0, as a 24-bit file does. A Pillow image converts with ``numpy.asarray``.
No function writes into its input. Results are byte-identical to the
``bmpfx`` program's, on any number of threads.

Each effect (:func:`apply` and the functions named after its words:
:func:`blur`, :func:`rotate`, ...) gives a new :class:`Image` at 24 bits
with no palette, which keeps the input's resolution until an operation
makes a new image. Operation words, their named values and modes match in
any letter case. A bad operand raises ``ValueError`` with the program's
reason, and running out of memory ``MemoryError``. The interpreter's lock
is released while bmpfx decodes, encodes or runs an effect.

``bmpfx.dask.batch`` runs a chain over many files on a Dask cluster; the
module ``bmpfx.dask`` is imported on first use, since Dask takes a while to
load.
"""

from __future__ import annotations

import importlib
import importlib.machinery
import os
import sys
import types
from typing import TYPE_CHECKING, List

try:
    from . import _bmpfx
except ImportError:
    _folder = os.path.dirname(os.path.abspath(__file__))
    if any(
        name.startswith("_bmpfx") and name.endswith(tuple(importlib.machinery.EXTENSION_SUFFIXES))
        for name in os.listdir(_folder)
    ):
        raise
    # Python found the package's source folder (python/bmpfx of the project,
    # from the working folder), which has no native module, before the
    # installed package.
    raise ImportError(
        f"{_folder} is bmpfx's source, without its native module: run Python from another "
        "folder than the project's python/ to import the installed package, or install it "
        "first (pip install ./python)",
        name=__name__,
        path=_folder,
    ) from None

from . import _operations
from ._codec import pixel_limit, read, set_max_pixels, write
from ._errors import DamagedFileError, Error, UnsupportedFileError
from ._image import Image, ImageLike, PixelArray
from ._operations import *  # noqa: F401,F403  every effect, apply, fun and noise
from ._threads import set_threads, thread_count

if TYPE_CHECKING:
    from . import dask as dask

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
    "set_max_pixels",
    "pixel_limit",
    "set_threads",
    "thread_count",
    *_operations.__all__,
]

# Tracebacks, help() and pickles name the classes where callers find them:
# bmpfx.Error, not the inner module that defines it.
for _class in (Image, Error, DamagedFileError, UnsupportedFileError):
    _class.__module__ = __name__


class _Package(types.ModuleType):
    """The package's module, which imports bmpfx.dask when it is first asked
    for (Dask takes a while to load)."""

    def __getattr__(self, name: str) -> types.ModuleType:
        if name == "dask":
            return importlib.import_module(".dask", self.__name__)
        raise AttributeError(f"module {self.__name__!r} has no attribute {name!r}")

    def __dir__(self) -> List[str]:
        return sorted({*super().__dir__(), "dask"})


sys.modules[__name__].__class__ = _Package
del _class
