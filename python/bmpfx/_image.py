"""The image a read gives, and the arrays every function takes."""

from __future__ import annotations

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
        file).

    ``numpy.asarray(image)`` gives ``pixels``.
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
        self.pixels = pixels
        self.depth = depth
        self.palette = palette
        self.resolution = (int(resolution[0]), int(resolution[1]))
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
