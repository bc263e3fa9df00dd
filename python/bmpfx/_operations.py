"""Every effect of bmpfx, on an :class:`Image` or a pixel array.

:func:`apply` takes the operation words of ``bmpfx apply`` and gives the
program's pixels, byte for byte; each word is also a function of its own
(:func:`blur`, :func:`rotate`, ...), which runs that word. Every function
returns a new :class:`Image` at 24 bits, with no palette, and leaves its
input as it was. The interpreter's lock is released while an effect runs.

Pixels from a 24-bit file have alpha 0: :func:`trim` keeps their white
(only opaque white is cut), and the effects that blend alpha (brightness,
contrast, the blurs) blend that 0. Geometric effects sample nearest unless
``sample`` says otherwise. Operands are checked as the program checks them;
a bad one raises ValueError with the program's reason.
"""

from __future__ import annotations

import operator
from typing import Iterable, List, Literal, Optional, Sequence, SupportsIndex, Tuple, Union

from . import _bmpfx
from ._image import Image, ImageLike, PixelArray, pixels_of, resolution_of

__all__ = [
    "apply",
    "fun",
    "noise",
    "distort",
    "resize",
    "rescale",
    "rotate",
    "turn",
    "flip",
    "flop",
    "trim",
    "crop",
    "paste",
    "brightness",
    "contrast",
    "saturation",
    "negate",
    "isolate",
    "posterize",
    "noise_dither",
    "ordered_dither",
    "floyd_steinberg",
    "blur",
    "sharpen",
    "edges",
    "mosaic",
    "reset_random",
]

# The named values of sample=, isolate= and rescale=, which also match in
# other letter cases ("Bilinear"); sample and isolate take 0 to 2 and 0 to 3
# as well.
SampleMode = Literal["nearest", "bilinear", "gaussian"]
Sample = Union[SampleMode, int, None]
Channel = Union[Literal["red", "green", "blue", "alpha"], int]
RescaleMode = Literal["P", "W", "H", "F", "p", "w", "h", "f"]


def _image(result: Tuple[PixelArray, Tuple[int, int]]) -> Image:
    pixels, resolution = result
    return Image(pixels, depth=24, resolution=resolution)


def _whole(value: SupportsIndex) -> str:
    if isinstance(value, bool):
        raise TypeError("expected a whole number, not a bool")
    return str(operator.index(value))


def _number(value: Union[float, SupportsIndex]) -> str:
    if isinstance(value, bool):
        raise TypeError("expected a number, not a bool")
    if isinstance(value, SupportsIndex):
        return str(operator.index(value))
    return repr(float(value))


def _sampled(sample: Sample, word: str) -> Sequence[str]:
    if sample is None:
        return (word,)
    return (f"sample={sample if isinstance(sample, str) else _whole(sample)}", word)


def word_bytes(words: Iterable[str]) -> List[bytes]:
    """The words as the toolkit takes them: UTF-8, with a file name in a
    ``paste=`` word that is not UTF-8 given back its own bytes, as
    ``os.fsencode`` does. TypeError for a word that is not a string."""
    encoded = []
    for word in words:
        if not isinstance(word, str):
            raise TypeError(f"operation words are strings, not {type(word).__name__}")
        encoded.append(word.encode("utf-8", "surrogateescape"))
    return encoded


def apply(image: ImageLike, *operations: str, allow_truncated: bool = False) -> Image:
    """Runs operation words over the image, in order, as ``bmpfx apply`` does:
    ``apply(image, "sample=bilinear", "rotate=30", "blur=3")``.

    The words are those of ``bmpfx apply --help``: ``sample=M``,
    ``distort=MODE``, ``resize=SX,SY``, ``rescale=MODE,N``, ``rotate=DEG``,
    ``turn=DEG``, ``flip``, ``flop``, ``trim``, ``crop=X,Y,W,H``,
    ``paste=SRC,X,Y`` (SRC a file), ``brightness=F``, ``contrast=A``,
    ``saturation=A``, ``negate``, ``isolate=C``,
    ``noise=AMOUNT``, ``posterize=N``, ``noise-dither=N``,
    ``ordered-dither=N``, ``floyd-steinberg=N``, ``blur=K``, ``sharpen=K``,
    ``edges`` and ``mosaic=A``. Every word is checked before any work.

    The input is copied once, into the result's memory. The result keeps the
    image's resolution until an operation makes a new image. A chain with
    ``noise`` or ``noise-dither`` holds the package's random lock from its
    first draw to its last. ``allow_truncated`` lets ``paste=`` read a
    damaged file.

    Raises ValueError for an unknown word or a bad operand (also one that
    depends on the image, such as a crop outside it), :class:`Error` when an
    operation cannot run (a ``paste=`` file that cannot be read, a ``trim``
    of an all-white image) and MemoryError when memory runs out.
    """
    words = word_bytes(operations)
    return _image(
        _bmpfx.apply(pixels_of(image), resolution_of(image), words, bool(allow_truncated), False)
    )


def fun(image: ImageLike, mode: int) -> Image:
    """The distortion of ``BMPFun``, without its files: mode 0 a vertical
    sine wave (same size), 1 a polar mapping into a square of side
    2 x height + 1, 2 the polar mapping into the image's own size. Nearest
    sampling; the result's resolution is unset.

    For every file ``BMPFun`` reads, ``fun(read(f), mode)`` written at 24 bits
    gives its bytes; the one exception is an OS/2 2.x file with a palette,
    whose palette the export reads from byte 54 and :func:`read` from where
    the header says it is. ValueError for another mode.
    """
    return _image(_bmpfx.fun(pixels_of(image), _checked_int(mode)))


def noise(image: ImageLike, amount: float = 1.0) -> Image:
    """Adds a random colour, each channel scaled by ``amount`` (0 or more), to
    every pixel, alpha included, drawing four numbers per pixel from the C
    library's ``rand()``, columns outermost, each top to bottom. Holds the
    package's random lock from the first draw to the last.

    ``noise(read(f))`` right after :func:`reset_random` gives the pixels of
    ``BMPNoise`` (``bmpfx noise``) in a fresh process; written at 24 bits,
    its bytes (OS/2 2.x files with a palette aside, as for :func:`fun`).
    """
    return _image(_bmpfx.noise(pixels_of(image), resolution_of(image), float(amount)))


def reset_random() -> None:
    """Restarts the C library's generator (``srand(1)``), as a fresh process
    starts it, under the package's random lock. bmpfx itself never seeds."""
    _bmpfx.reset_random()


def _checked_int(value: SupportsIndex) -> int:
    if isinstance(value, bool):
        raise TypeError("expected a whole number, not a bool")
    return operator.index(value)


def distort(image: ImageLike, mode: int, *, sample: Sample = None) -> Image:
    """``distort=MODE``: 0 sine wave, 1 polar into a square of side
    2 x height + 1, 2 polar into the same size; sampled as ``sample`` says
    (nearest, bilinear, gaussian or 0 to 2; nearest by default)."""
    return apply(image, *_sampled(sample, f"distort={_whole(mode)}"))


def resize(image: ImageLike, scale_x: float, scale_y: float, *, sample: Sample = None) -> Image:
    """``resize=SX,SY``: each side times its factor, truncated. Result pixel
    (i, j) samples (i / SX, j * (1 / SY)), with no half-pixel offset.
    ValueError when a side would be below 1 or too large."""
    return apply(image, *_sampled(sample, f"resize={_number(scale_x)},{_number(scale_y)}"))


def rescale(image: ImageLike, mode: RescaleMode, n: int) -> Image:
    """``rescale=MODE,N``, as ``bmpfx rescale``: bilinear with aligned
    corners, channels truncated. MODE ``P`` both sides to N percent, ``W``
    width N, ``H`` height N (the other side in proportion), ``F`` as W for a
    landscape image and as H otherwise, in either case. Every alpha becomes 0
    but the bottom-right pixel's."""
    if not isinstance(mode, str):
        raise TypeError("the mode is one of 'P', 'W', 'H' and 'F'")
    return apply(image, f"rescale={mode},{_whole(n)}")


def rotate(image: ImageLike, degrees: float, *, sample: Sample = None) -> Image:
    """``rotate=DEG``: turns the picture counter-clockwise about its top-left
    pixel by ``degrees`` (a degree being 3.141592 / 180 radians), into opaque
    white, and trims that white. :class:`Error` when nothing but opaque white
    is left."""
    return apply(image, *_sampled(sample, f"rotate={_number(degrees)}"))


def turn(image: ImageLike, degrees: int) -> Image:
    """``turn=DEG``: an exact quarter, half or three-quarter turn clockwise
    (90, 180 or 270), every pixel moved whole, alpha included."""
    return apply(image, f"turn={_whole(degrees)}")


def flip(image: ImageLike) -> Image:
    """``flip``: mirrored top to bottom."""
    return apply(image, "flip")


def flop(image: ImageLike) -> Image:
    """``flop``: mirrored left to right."""
    return apply(image, "flop")


def trim(image: ImageLike) -> Image:
    """``trim``: cuts away the opaque white (255, 255, 255, 255) around the
    content. White of any other alpha is content, so the white of a 24-bit
    file (alpha 0) stays. :class:`Error` for an image of opaque white alone."""
    return apply(image, "trim")


def crop(image: ImageLike, x: int, y: int, width: int, height: int) -> Image:
    """``crop=X,Y,W,H``: the W x H rectangle at (X, Y). ValueError for a
    rectangle that reaches outside the image."""
    return apply(image, f"crop={_whole(x)},{_whole(y)},{_whole(width)},{_whole(height)}")


def paste(
    source: ImageLike,
    destination: ImageLike,
    x: int,
    y: int,
    *,
    rect: Optional[Tuple[int, int, int, int]] = None,
    transparent: Union[Tuple[int, int, int], str, None] = None,
) -> Image:
    """As ``bmpfx paste``: copies ``source`` into a copy of ``destination``, its
    top-left corner at (x, y), all four bytes of each pixel.

    ``rect`` = (left, right, row_a, row_b) copies only those columns and rows
    (inclusive; left <= right, row_a <= row_b). The rectangle is clipped to
    the source, then its right column and last row are cut to fit the
    destination; a negative x or y is clamped to 0 on each write.
    ``transparent`` = (r, g, b), or ``"RRGGBB"``, leaves out source pixels of
    that red, green and blue.

    The result keeps the destination's depth, palette and resolution, so
    ``write(out, result, depth=result.depth)`` gives the program's file.
    (``paste=SRC,X,Y`` in :func:`apply` pastes a file.)
    """
    box: Optional[Tuple[int, ...]] = None
    if rect is not None:
        box = tuple(_checked_int(v) for v in rect)
        if len(box) != 4:
            raise ValueError("rect is (left, right, row_a, row_b)")
    colour: Optional[Tuple[int, ...]] = None
    if isinstance(transparent, str):
        text = transparent[1:] if transparent.startswith("#") else transparent
        try:
            if len(text) != 6:
                raise ValueError
            value = int(text, 16)
        except ValueError:
            raise ValueError("transparent needs a colour RRGGBB in hex") from None
        colour = (value >> 16 & 255, value >> 8 & 255, value & 255)
    elif transparent is not None:
        colour = tuple(_checked_int(v) for v in transparent)
        if len(colour) != 3:
            raise ValueError("transparent is (r, g, b)")
    pixels = _bmpfx.paste(
        pixels_of(source), pixels_of(destination), _checked_int(x), _checked_int(y), box, colour
    )
    if isinstance(destination, Image):
        return Image(
            pixels,
            depth=destination.depth,
            palette=destination.palette,
            resolution=destination.resolution,
        )
    return Image(pixels)


def brightness(image: ImageLike, factor: float) -> Image:
    """``brightness=F``: each channel, alpha included, times F, rounded and
    clamped."""
    return apply(image, f"brightness={_number(factor)}")


def contrast(image: ImageLike, amount: float) -> Image:
    """``contrast=A``: each channel blended from grey (123, 123, 123, 255)
    toward the pixel by A: 0 flat grey, 1 the image, above 1 more contrast.
    The pivot is 123, and alpha is blended too, from 255."""
    return apply(image, f"contrast={_number(amount)}")


def saturation(image: ImageLike, amount: float) -> Image:
    """``saturation=A``: each colour channel blended from the pixel's luma
    grey by A: 0 grey, 1 the image. Alpha is kept."""
    return apply(image, f"saturation={_number(amount)}")


def negate(image: ImageLike) -> Image:
    """``negate``: each colour channel becomes 255 minus itself; alpha is
    kept."""
    return apply(image, "negate")


def isolate(image: ImageLike, channel: Channel) -> Image:
    """``isolate=C``: keeps one channel (``"red"``, ``"green"``, ``"blue"``,
    ``"alpha"`` or 0 to 3) and zeroes the other three, alpha included."""
    return apply(image, f"isolate={channel if isinstance(channel, str) else _whole(channel)}")


def posterize(image: ImageLike, bits: int) -> Image:
    """``posterize=N``: red, green and blue to N bits (1 to 8), levels computed
    in single precision; alpha becomes 255."""
    return apply(image, f"posterize={_whole(bits)}")


def noise_dither(image: ImageLike, bits: int) -> Image:
    """``noise-dither=N``: each pixel mixed half and half with a random colour,
    then reduced to N bits (1 to 8); alpha becomes 255. Draws from ``rand()``
    as :func:`noise` does, under the package's random lock."""
    return apply(image, f"noise-dither={_whole(bits)}")


def ordered_dither(image: ImageLike, bits: int) -> Image:
    """``ordered-dither=N``: red, green and blue to N bits (1 to 8) against a
    4 x 4 threshold matrix; alpha unchanged."""
    return apply(image, f"ordered-dither={_whole(bits)}")


def floyd_steinberg(image: ImageLike, bits: int) -> Image:
    """``floyd-steinberg=N``: error diffusion to N bits (1 to 8), rows top to
    bottom, each left to right. An error where the level is above the pixel
    is dropped, so results come out brighter, most at 1 bit. Alpha becomes
    255."""
    return apply(image, f"floyd-steinberg={_whole(bits)}")


def blur(image: ImageLike, kernel: int) -> Image:
    """``blur=K``: each pixel the kernel's weighted sum of its 5 x 5 window,
    columns outermost, in place, so later windows read pixels already blurred.
    K 2 box, 3 Gauss 3 x 3, 4 centre 4 x 4, 5 binomial 5 x 5. Alpha becomes
    255."""
    return apply(image, f"blur={_whole(kernel)}")


def sharpen(image: ImageLike, kernel: int) -> Image:
    """``sharpen=K``: each pixel moved away from its blurred value by half
    (kernel K, 2 to 5), in the order and in place as :func:`blur`; alpha too,
    from a blurred alpha of 255."""
    return apply(image, f"sharpen={_whole(kernel)}")


def edges(image: ImageLike) -> Image:
    """``edges``: each inner pixel 8 times itself minus its eight neighbours,
    per colour channel, kept to its low eight bits (strong rims wrap around).
    Alpha becomes 0; the one-pixel frame becomes (0, 0, 0, 0)."""
    return apply(image, "edges")


def mosaic(image: ImageLike, size: int) -> Image:
    """``mosaic=A``: diamond cells A wide (1 or more) along x + y and x - y,
    each showing only red, only green, only blue, or red and green. Alpha is
    0; only the width bounds the cells, so rows far down a tall image stay
    blank white."""
    return apply(image, f"mosaic={_whole(size)}")

