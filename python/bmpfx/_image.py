"""The image a read gives, and the arrays every function takes."""

from __future__ import annotations

import operator
from typing import Any, Dict, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

__all__ = ["Image", "ImageLike", "PixelArray"]

# The arrays bmpfx takes and gives: uint8, (height, width, 3 or 4).
PixelArray = npt.NDArray[np.uint8]


class Image:
    """A decoded BMP image.

    ``pixels``
        A NumPy ``uint8`` array of shape (height, width, 4): red, green, blue
        and alpha, rows from the top. A 24-bit file has no alpha, and its
        pixels load with alpha 0 (a 16-bit one likewise, unless its masks hold
        alpha); effects that blend alpha treat it as such. For an opaque
        Pillow image take the colours alone:
        ``PIL.Image.fromarray(image.pixels[..., :3])``.
    ``depth``
        Bits per pixel as bmpfx holds the image: 1, 4, 8, 16, 24 or 32 (a
        2-bit file is held at 4).
    ``palette``
        At 1, 4 and 8 bits a ``uint8`` array of shape (2**depth, 4), RGBA;
        otherwise None. Writing the image at its own depth keeps it.
    ``resolution``
        (horizontal, vertical) pixels per metre; (0, 0) when unset.
    ``info``
        The file's header fields and what the reader found, under the names
        of ``bmpfx info --json`` (an empty dict for an image not read from a
        file). ``"file"`` is the path as given (``None`` for bytes); a name
        that is not UTF-8 keeps its bytes as ``os.fsdecode`` gives them, and
        ``"file_hex"`` holds its exact bytes in hexadecimal.

    ``numpy.asarray(image)`` gives ``pixels``. The constructor checks each
    field: TypeError for a value of the wrong type (a list for ``pixels``),
    ValueError for a shape, depth, palette size or resolution bmpfx cannot
    write (each pixels-per-metre value is 32-bit signed).
    """

    __slots__ = ("pixels", "depth", "palette", "resolution", "info")

    def __init__(
        self,
        pixels: PixelArray,
        *,
        depth: int = 24,
        palette: Optional[PixelArray] = None,
        resolution: Tuple[int, int] = (0, 0),
        info: Optional[Dict[str, Any]] = None,
    ) -> None:
        self.pixels = _checked_pixels(pixels)
        self.depth = _checked_depth(depth)
        self.palette = _checked_palette(palette, self.depth)
        self.resolution = _checked_resolution(resolution)
        if info is not None and not isinstance(info, dict):
            raise TypeError(f"info must be a dict or None, not {type(info).__name__}")
        self.info = {} if info is None else info

    @property
    def width(self) -> int:
        return int(self.pixels.shape[1])

    @property
    def height(self) -> int:
        return int(self.pixels.shape[0])

    def __array__(self, dtype: Any = None) -> npt.NDArray[Any]:
        return self.pixels if dtype is None else self.pixels.astype(dtype)

    def __repr__(self) -> str:
        return (
            f"<bmpfx.Image {self.width} x {self.height}, {self.depth}-bit, "
            f"resolution {self.resolution[0]} x {self.resolution[1]} px/m>"
        )


ImageLike = Union[Image, PixelArray]

_DEPTHS = (1, 4, 8, 16, 24, 32)
_INT32 = range(-(2**31), 2**31)


def _array(value: Any, what: str, shape: str) -> PixelArray:
    if not isinstance(value, np.ndarray) or value.dtype != np.uint8:
        kind = f"{value.dtype} array" if isinstance(value, np.ndarray) else type(value).__name__
        raise TypeError(f"{what} must be a NumPy uint8 array of shape {shape}, not a {kind}")
    return value


def _checked_pixels(pixels: Any) -> PixelArray:
    shape = "(height, width, 3) or (height, width, 4)"
    array = _array(pixels, "pixels", shape)
    if array.ndim != 3 or array.shape[2] not in (3, 4):
        raise ValueError(f"pixels must have the shape {shape}, not {array.shape}")
    if array.shape[0] < 1 or array.shape[1] < 1:
        raise ValueError("an image needs at least one row and one column")
    return array


def _checked_depth(depth: Any) -> int:
    if isinstance(depth, bool) or not isinstance(depth, int) or depth not in _DEPTHS:
        raise ValueError(f"depth must be 1, 4, 8, 16, 24 or 32, not {depth!r}")
    return depth


def _checked_palette(palette: Any, depth: int) -> Optional[PixelArray]:
    if palette is None:
        return None
    if depth > 8:
        raise ValueError(f"a {depth}-bit image has no palette (palette must be None)")
    shape = f"({2**depth}, 4)"
    array = _array(palette, "palette", shape)
    if array.shape != (2**depth, 4):
        raise ValueError(f"a {depth}-bit palette has the shape {shape}, not {array.shape}")
    return array


def _checked_resolution(resolution: Any) -> Tuple[int, int]:
    try:
        x, y = (operator.index(v) for v in resolution if not isinstance(v, bool))
    except (TypeError, ValueError):
        raise TypeError(
            f"resolution must be two whole numbers (x, y), not {_short(resolution)}"
        ) from None
    if x not in _INT32 or y not in _INT32:
        raise ValueError(
            f"resolution ({x}, {y}) is out of range: pixels per metre are -2**31 to 2**31 - 1"
        )
    return (x, y)


def _short(value: Any) -> str:
    text = repr(value)
    return text if len(text) <= 40 else type(value).__name__


def pixels_of(image: ImageLike) -> PixelArray:
    """The pixel array of an Image, or the caller's array itself: uint8 of
    shape (h, w, 3) or (h, w, 4), rows from the top. Never copied."""
    if isinstance(image, Image):
        return image.pixels
    if not isinstance(image, np.ndarray):
        raise TypeError(
            "expected a bmpfx.Image or a NumPy uint8 array of shape (h, w, 3) or (h, w, 4), "
            f"not {type(image).__name__} (a Pillow image converts with numpy.asarray)"
        )
    if image.ndim == 2:
        raise ValueError(
            "a (height, width) array has one channel; bmpfx takes (h, w, 3) or (h, w, 4) "
            "(for a Pillow image, convert('RGB') first)"
        )
    return image


def resolution_of(image: ImageLike) -> Tuple[int, int]:
    """An Image's resolution; an array's is unset, as a blank canvas's is."""
    return image.resolution if isinstance(image, Image) else (0, 0)
