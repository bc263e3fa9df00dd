# The native half of bmpfx; the package's modules give it its shape.
from typing import Any, Dict, Optional, Sequence, Tuple

import numpy as np
import numpy.typing as npt

__version__: str

Resolution = Tuple[int, int]
Pixels = npt.NDArray[np.uint8]

# Pixels, depth, palette, resolution, the reader's report, the first 54 bytes.
Decoded = Tuple[Pixels, int, Optional[Pixels], Resolution, Dict[str, Any], bytes]

def decode(
    data: bytes | bytearray | memoryview, allow_truncated: bool, max_pixels: int
) -> Decoded: ...
def decode_file(path: bytes, allow_truncated: bool, max_pixels: int) -> Decoded: ...
def encode_file(
    path: bytes, pixels: Pixels, depth: int, palette: Optional[Pixels], resolution: Resolution
) -> None: ...
def encode_bytes(
    pixels: Pixels, depth: int, palette: Optional[Pixels], resolution: Resolution
) -> bytes: ...
def check_words(words: Sequence[bytes], allow_truncated: bool) -> None: ...
def apply(
    pixels: Pixels,
    resolution: Resolution,
    words: Sequence[bytes],
    allow_truncated: bool,
    restart_random: bool,
) -> Tuple[Pixels, Resolution]: ...
def apply_file(
    input: bytes,
    output: bytes,
    words: Sequence[bytes],
    depth: int,
    allow_truncated: bool,
    restart_random: bool,
) -> None: ...
def fun(pixels: Pixels, mode: int) -> Tuple[Pixels, Resolution]: ...
def noise(
    pixels: Pixels, resolution: Resolution, amount: float
) -> Tuple[Pixels, Resolution]: ...
def paste(
    source: Pixels,
    destination: Pixels,
    x: int,
    y: int,
    rect: Optional[Tuple[int, ...]],
    transparent: Optional[Tuple[int, ...]],
) -> Pixels: ...
def reset_random() -> None: ...
def reuse_freed_memory() -> None: ...
def set_threads(count: int) -> None: ...
def thread_count() -> int: ...
