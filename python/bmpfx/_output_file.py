"""Writing a file so that a failed or interrupted write never leaves a
half-written file behind, as the bmpfx program writes its outputs."""

from __future__ import annotations

import contextlib
import errno
import os
import secrets
import stat
from typing import Callable

from ._errors import Error

__all__ = ["write_atomically"]


def write_atomically(path: str, produce: Callable[[str], None]) -> None:
    """Has ``produce(temporary_path)`` write the file beside ``path`` and
    renames it over ``path`` once it is complete: ``path`` then holds either
    its old content or the new file, never part of one.

    A symbolic link is followed to its final target, which is the file
    replaced (or created, for a dangling link); the link stays. A replaced
    file keeps its permissions; a new one gets 0666 less the umask. A target
    that is not a regular file (a device, a pipe) is written in place, and
    a folder raises IsADirectoryError. An OSError names ``path``, never the
    temporary file, and so does the message of a bmpfx.Error.
    """
    target = os.path.realpath(path)
    try:
        old = os.stat(target)
    except FileNotFoundError:
        old = None
    if old is not None and stat.S_ISDIR(old.st_mode):
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), path)
    if old is not None and not stat.S_ISREG(old.st_mode):
        produce(target)
        return
    directory, name = os.path.split(target)
    while True:
        temporary = os.path.join(directory, f".{name}.{secrets.token_hex(4)}.tmp")
        try:
            os.close(os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666))
            break
        except FileExistsError:
            continue
        except OSError as error:
            raise _named(error, temporary, path) from None
    try:
        produce(temporary)
        if old is not None:
            os.chmod(temporary, stat.S_IMODE(old.st_mode))
        os.replace(temporary, target)
    except BaseException as error:
        with contextlib.suppress(OSError):
            os.unlink(temporary)
        named = _named(error, temporary, path)
        if named is error:
            raise
        raise named from None


def _named(error: BaseException, temporary: str, path: str) -> BaseException:
    """The error as the caller would have it: naming ``path`` where it
    names the temporary file."""
    if isinstance(error, OSError) and error.errno is not None and error.filename == temporary:
        return type(error)(error.errno, error.strerror, path)
    if type(error) is Error and temporary in str(error):
        return Error(str(error).replace(temporary, path))
    return error
