# The native half of bmpfx; the package's modules give it its shape.
from typing import Optional, Sequence, Tuple

import numpy as np

__version__: str

Resolution = Tuple[int, int]

def decode(
    data: bytes | bytearray | memoryview, allow_truncated: bool
) -> Tuple[np.ndarray, int, Optional[np.ndarray], Resolution, dict]: ...
def decode_file(
    path: str, allow_truncated: bool
) -> Tuple[np.ndarray, int, Optional[np.ndarray], Resolution, dict]: ...
def encode_file(
    path: str, pixels: np.ndarray, depth: int, palette: Optional[np.ndarray], resolution: Resolution
) -> None: ...
def encode_bytes(
    pixels: np.ndarray, depth: int, palette: Optional[np.ndarray], resolution: Resolution
) -> bytes: ...
def check_words(words: Sequence[str], allow_truncated: bool) -> None: ...
def apply(
    pixels: np.ndarray,
    resolution: Resolution,
    words: Sequence[str],
    allow_truncated: bool,
    restart_random: bool,
) -> Tuple[np.ndarray, Resolution]: ...
def fun(pixels: np.ndarray, mode: int) -> Tuple[np.ndarray, Resolution]: ...
def noise(
    pixels: np.ndarray, resolution: Resolution, amount: float
) -> Tuple[np.ndarray, Resolution]: ...
def paste(
    source: np.ndarray,
    destination: np.ndarray,
    x: int,
    y: int,
    rect: Optional[Tuple[int, int, int, int]],
    transparent: Optional[Tuple[int, int, int]],
) -> np.ndarray: ...
def reset_random() -> None: ...
def set_threads(count: int) -> None: ...
def thread_count() -> int: ...
