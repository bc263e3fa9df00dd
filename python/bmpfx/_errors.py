"""The exceptions of bmpfx.

Every failure of a file is a :class:`Error`. A bad operand raises
:class:`ValueError` with the program's reason, and running out of memory
raises :class:`MemoryError`. Files that cannot be opened raise the usual
:class:`OSError` subclasses (``FileNotFoundError``, ...).
"""

from __future__ import annotations

from typing import Any, Optional, Tuple

__all__ = ["Error", "DamagedFileError", "UnsupportedFileError"]


class Error(Exception):
    """The base of bmpfx's own exceptions: a file bmpfx cannot read or write,
    or an operation that cannot run on the image it was given."""


class DamagedFileError(Error):
    """The file ends before everything its headers describe, or its
    run-length data stops before its end-of-bitmap code.

    ``part`` is where the file ends ("header", "palette", "masks", "gap" or
    "pixel data"), ``rows_arrived`` how many of the image's ``rows`` were
    decoded. ``read(..., allow_truncated=True)`` reads what arrived.
    """

    def __init__(self, message: str, part: str, rows_arrived: int, rows: int) -> None:
        super().__init__(message)
        self.part = part
        self.rows_arrived = rows_arrived
        self.rows = rows

    def __reduce__(self) -> Tuple[Any, ...]:
        return (type(self), (str(self), self.part, self.rows_arrived, self.rows))


class UnsupportedFileError(Error):
    """The data is not a BMP file, or a kind of BMP file bmpfx does not read.

    ``reason`` says which: the format of an image file of another kind ("a
    PNG file", "a JPEG file"), or what bmpfx does not read ("not a BMP
    file", "embedded PNG image is not supported", "compression RLE4 does not
    fit 8 bits per pixel", ...). The message is the reason, and a hint
    where there is one.
    """

    def __init__(self, reason: str, message: Optional[str] = None) -> None:
        super().__init__(reason if message is None else message)
        self.reason = reason

    def __reduce__(self) -> Tuple[Any, ...]:
        return (type(self), (self.reason, str(self)))
