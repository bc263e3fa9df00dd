"""The header fields of a BMP file, as ``bmpfx info --json`` names them."""

from __future__ import annotations

import os
from typing import Any, Dict, Optional

__all__ = ["header_info"]

# Name, offset, width in bytes, signed.
_FILE_FIELDS = (
    ("bfType", 0, 2, False),
    ("bfSize", 2, 4, False),
    ("bfReserved1", 6, 2, False),
    ("bfReserved2", 8, 2, False),
    ("bfOffBits", 10, 4, False),
)
# The 40-byte info header, which Windows headers and OS/2 2.x headers of 40
# bytes or more begin with; a shorter OS/2 2.x header holds its first fields.
_INFO_FIELDS = (
    ("biSize", 14, 4, False),
    ("biWidth", 18, 4, True),
    ("biHeight", 22, 4, True),
    ("biPlanes", 26, 2, False),
    ("biBitCount", 28, 2, False),
    ("biCompression", 30, 4, False),
    ("biSizeImage", 34, 4, False),
    ("biXPelsPerMeter", 38, 4, True),
    ("biYPelsPerMeter", 42, 4, True),
    ("biClrUsed", 46, 4, False),
    ("biClrImportant", 50, 4, False),
)
# The 12-byte OS/2 core header: 16-bit sizes.
_CORE_FIELDS = (
    ("bcSize", 14, 4, False),
    ("bcWidth", 18, 2, False),
    ("bcHeight", 20, 2, False),
    ("bcPlanes", 22, 2, False),
    ("bcBitCount", 24, 2, False),
)


def _field(data: bytes, offset: int, width: int, signed: bool) -> Optional[int]:
    if offset + width > len(data):
        return None
    return int.from_bytes(data[offset : offset + width], "little", signed=signed)


def _is_utf8(name: str) -> bool:
    try:
        name.encode("utf-8")
    except UnicodeEncodeError:  # bytes that os.fsdecode kept as surrogates
        return False
    return True


def header_info(data: bytes, report: Dict[str, Any], file: Optional[str]) -> Dict[str, Any]:
    """The fields the file holds in full, in the layout its header size
    gives, then what the reader reports."""
    info: Dict[str, Any] = {"file": file}
    if file is not None and not _is_utf8(file):
        # As info --json gives it: the name's exact bytes in hexadecimal.
        info["file_hex"] = os.fsencode(file).hex()
    for name, offset, width, signed in _FILE_FIELDS:
        value = _field(data, offset, width, signed)
        if value is not None:
            info[name] = value
    header_size = _field(data, 14, 4, False)
    core = header_size == 12
    # A short OS/2 2.x header holds only the fields that fit inside it.
    end = 14 + header_size if header_size is not None and 16 <= header_size < 40 else None
    for name, offset, width, signed in _CORE_FIELDS if core else _INFO_FIELDS:
        if end is not None and offset + width > end:
            break
        value = _field(data, offset, width, signed)
        if value is not None:
            info[name] = value
    reason = report.pop("reason")
    info.update(report)
    info["readable"] = reason is None
    info["reason"] = reason
    return info
