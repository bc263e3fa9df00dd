"""How many threads bmpfx splits each operation over."""

from __future__ import annotations

from . import _bmpfx

__all__ = ["set_threads", "thread_count"]


def set_threads(count: int) -> None:
    """Sets how many threads each later operation may use (1 to 256), the
    calling thread included; 0 goes back to the default, which is the
    ``BMPFX_THREADS`` environment variable (1 to 256) when set, and otherwise
    one per processor. Results are the same bytes whatever the count."""
    if isinstance(count, bool) or not 0 <= int(count) <= 256:
        raise ValueError(f"the thread count must be 0 to 256, not {count!r}")
    _bmpfx.set_threads(int(count))


def thread_count() -> int:
    """The number of threads an operation may use now."""
    return _bmpfx.thread_count()
