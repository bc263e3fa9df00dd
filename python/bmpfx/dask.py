"""Batches on a Dask cluster: one operation chain over many files, each file
a task of its own.

>>> import bmpfx.dask
>>> report = bmpfx.dask.batch(paths, ["contrast=1.2", "blur=2"], "out")
>>> report.failed                    # {path: reason}

Each output is byte for byte what ``bmpfx batch`` (and so ``bmpfx apply``)
writes for the same operations, ``noise`` included: a task restarts the
random generator, under the package's lock, before its file, as a fresh
process starts it.
"""

from __future__ import annotations

import ast
import dataclasses
import inspect
import os
import sys
import uuid
import warnings
from typing import TYPE_CHECKING, Dict, Iterable, List, Optional, Sequence, Tuple, Union

from . import _bmpfx
from ._errors import Error
from ._operations import word_bytes
from ._output_file import write_atomically
from ._threads import set_threads

if TYPE_CHECKING:
    import distributed

__all__ = ["batch", "BatchReport"]


@dataclasses.dataclass
class BatchReport:
    """What a batch did: the inputs whose outputs were written (``done``),
    those that failed, each with its reason (``failed``), and those left
    alone (``skipped``): because their outputs existed, or because they name
    a file named earlier. Each in the order given."""

    done: List[str] = dataclasses.field(default_factory=list)
    failed: Dict[str, str] = dataclasses.field(default_factory=dict)
    skipped: List[str] = dataclasses.field(default_factory=list)

    @property
    def ok(self) -> bool:
        """True when no file failed."""
        return not self.failed


def run_file(
    path: str,
    output: str,
    operations: Sequence[str],
    depth: int,
    allow_truncated: bool,
    threads: Optional[int] = None,
) -> Optional[str]:
    """One file of a batch, as ``bmpfx apply`` runs it: reads it, runs the
    chain from a restarted random generator, and writes the output
    atomically, all in the toolkit with the interpreter's lock released.
    Gives None when done, or the reason the file failed; never raises for a
    file's own failure."""
    if threads is not None:
        set_threads(threads)
    # As the program does: the next file's arrays reuse this one's memory
    # rather than fresh pages (Dask's workers set the C library to give
    # freed memory back at once).
    _bmpfx.reuse_freed_memory()
    words = word_bytes(operations)
    try:
        write_atomically(
            output,
            lambda temporary: _bmpfx.apply_file(
                os.fsencode(path), os.fsencode(temporary), words, depth, allow_truncated, True
            ),
        )
    except (Error, OSError, ValueError, MemoryError) as error:
        return str(error) or type(error).__name__
    return None


def _paths(paths: object) -> List[str]:
    """The inputs as strings; TypeError for one path where a list is due."""
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError(f"paths is a list of files, not one path: give [{paths!r}]")
    if not isinstance(paths, Iterable):
        raise TypeError(f"paths is a list of files, not {type(paths).__name__}")
    inputs = []
    for path in paths:
        if not isinstance(path, (str, bytes, os.PathLike)):
            raise TypeError(f"each path is a str or an os.PathLike, not {type(path).__name__}")
        inputs.append(os.fsdecode(os.fspath(path)))
    return inputs


def _identity(path: str) -> Optional[Tuple[int, int]]:
    try:
        status = os.stat(path)
    except (OSError, ValueError):
        return None
    return (status.st_dev, status.st_ino)


def _distinct(paths: List[str]) -> List[int]:
    """The places of the paths that name no file named earlier (a.bmp and
    ./a.bmp, or a hard link); the others are warned of, as ``bmpfx batch``
    does."""
    by_identity: Dict[Tuple[int, int], str] = {}
    distinct: List[int] = []
    for index, path in enumerate(paths):
        identity = _identity(path)
        if identity in by_identity:
            earlier = by_identity[identity]
            warnings.warn(f"{path} is the same file as {earlier}; skipped", stacklevel=3)
            continue
        if identity is not None:
            by_identity[identity] = path
        distinct.append(index)
    return distinct


def _outputs(paths: Sequence[str], out_dir: str) -> List[str]:
    by_name: Dict[str, str] = {}
    by_identity = {_identity(path): path for path in paths}
    by_identity.pop(None, None)
    outputs = []
    for path in paths:
        name = os.path.basename(path)
        if name in ("", ".", ".."):
            raise ValueError(f"{path} does not name a file")
        if name in by_name:
            raise ValueError(
                f"{by_name[name]} and {path} would both be written to {os.path.join(out_dir, name)}"
            )
        by_name[name] = path
        output = os.path.join(out_dir, name)
        if os.path.realpath(output) == os.path.realpath(path):
            raise ValueError(f"the output of {path} would replace it")
        # Through a hard link, or a symbolic link to another input.
        same = by_identity.get(_identity(output))
        if same is not None:
            raise ValueError(f"the output of {path}, {output}, is the input {same}")
        outputs.append(output)
    return outputs


def _is_main_test(test: ast.expr) -> bool:
    """Whether the test is ``__name__ == "__main__"``, either way round."""
    if not (
        isinstance(test, ast.Compare)
        and len(test.ops) == 1
        and isinstance(test.ops[0], ast.Eq)
    ):
        return False
    sides = {ast.dump(test.left), ast.dump(test.comparators[0])}
    return sides == {ast.dump(ast.Name("__name__", ast.Load())), ast.dump(ast.Constant("__main__"))}


def _unguarded_line(main: object, line: int) -> bool:
    """Whether the line of the main script lies outside every
    ``if __name__ == "__main__":`` block. False when the source cannot be
    read."""
    try:
        with open(getattr(main, "__file__"), "rb") as source:
            tree = ast.parse(source.read())
    except (OSError, SyntaxError, ValueError, TypeError):
        return False
    for node in ast.walk(tree):
        if isinstance(node, ast.If) and _is_main_test(node.test):
            if node.body[0].lineno <= line <= (node.body[-1].end_lineno or line):
                return False
    return True


def _check_main_guard() -> None:
    """Refuses to start the default cluster from the top level of a script
    outside an ``if __name__ == "__main__":`` block. Its worker processes
    import the script again, and so would each start a cluster of their
    own: the batch would hang at start-up."""
    import dask.config

    if dask.config.get("distributed.worker.multiprocessing-method", "spawn") == "fork":
        return
    main = sys.modules.get("__main__")
    frame = inspect.currentframe()
    while frame is not None:
        top_level = frame.f_code.co_name == "<module>"
        if top_level and frame.f_globals.get("__name__") == "__mp_main__":
            break  # a worker process importing the script again
        if top_level and main is not None and frame.f_globals is vars(main):
            if getattr(main, "__file__", None) and _unguarded_line(main, frame.f_lineno):
                break
            return
        frame = frame.f_back
    else:
        return
    where = f"{frame.f_code.co_filename}, line {frame.f_lineno}"
    del frame
    raise RuntimeError(
        f"bmpfx.dask.batch without a client starts worker processes, and Dask's worker "
        f"processes import the script again, which calls it again ({where}): "
        'put the call under if __name__ == "__main__":, or pass a client'
    )


def _results(
    client: "distributed.Client", futures: List["distributed.Future"], paths: List[str]
) -> Dict[str, Optional[str]]:
    """Each file's reason, or None when done. A task never raises for a
    file's own failure, so the results come back in one gather unless a
    task could not run at all (its worker lost, say); then each is asked
    for alone, and such a task's error becomes its file's reason."""
    try:
        return dict(zip(paths, client.gather(futures)))
    except Exception:
        pass
    results: Dict[str, Optional[str]] = {}
    for future, path in zip(futures, paths):
        try:
            results[path] = future.result()
        except Exception as error:
            results[path] = f"{type(error).__name__}: {error}"
    return results


def batch(
    paths: Iterable[Union[str, "os.PathLike[str]"]],
    ops: Sequence[str],
    out_dir: Union[str, "os.PathLike[str]"],
    *,
    client: Optional["distributed.Client"] = None,
    skip_existing: bool = False,
    allow_truncated: bool = False,
    depth: int = 24,
    progress: bool = False,
) -> BatchReport:
    """Runs the operation words ``ops`` over every file of ``paths``, writing
    ``out_dir/<file name>`` at ``depth`` bits, as ``bmpfx batch`` does.

    Each file is one task on the ``dask.distributed`` client given, or on a
    ``LocalCluster`` of one single-threaded worker process per core, made for
    the call and closed after it. Every worker must reach the same paths (a
    shared file system on a cluster of machines). A script that calls it
    without a client must do so under ``if __name__ == "__main__":``, since
    Dask's worker processes import the script again; a call outside it
    raises RuntimeError before any process starts.

    ``paths`` is a list of paths (TypeError for a single one) and ``ops`` a
    list of words (TypeError for a single string). Before any task starts,
    as ``bmpfx batch`` does: the words are checked (ValueError); an input
    that is the same file as an earlier one (``a.bmp`` and ``./a.bmp``, or
    a hard link) is skipped with a warning; and two inputs of the same file
    name, or an output that is an input (the same file, through links too),
    are refused (ValueError).

    A file that fails is reported with its reason and the others go on; an
    output is written to a temporary file beside it and renamed into place
    when complete, so a failed or interrupted file never leaves half an
    output. ``skip_existing`` leaves outputs that exist alone, so a rerun
    resumes an interrupted batch. ``progress`` shows
    ``distributed.progress`` while the tasks run.

    A task sets its worker's C library to keep up to 64 MiB of freed memory
    for the next file, as the program does: Dask's workers otherwise give it
    back at once, and fresh pages for every array cost more than the work on
    a small image. Returns a :class:`BatchReport`.
    """
    import distributed

    if isinstance(ops, (str, bytes)):
        raise TypeError(f"ops is a list of operation words, not one string: give [{ops!r}]")
    ops = list(ops)
    _bmpfx.check_words(word_bytes(ops), bool(allow_truncated))
    if isinstance(depth, bool) or depth not in (1, 4, 8, 16, 24, 32):
        raise ValueError(f"depth must be 1, 4, 8, 16, 24 or 32, not {depth!r}")
    given = _paths(paths)
    distinct = _distinct(given)
    inputs = [given[index] for index in distinct]
    out_dir = os.fsdecode(os.fspath(out_dir))
    outputs = _outputs(inputs, out_dir)
    if client is None:
        _check_main_guard()
    os.makedirs(out_dir, exist_ok=True)

    report = BatchReport()
    runs = []
    skipped = set(range(len(given))) - set(distinct)
    for index, path, output in zip(distinct, inputs, outputs):
        if skip_existing and os.path.lexists(output):
            skipped.add(index)
        else:
            runs.append((path, output))
    report.skipped = [given[index] for index in sorted(skipped)]
    if not runs:
        return report

    own_cluster = None
    if client is None:
        workers = max(1, min(os.cpu_count() or 1, len(runs)))
        own_cluster = distributed.LocalCluster(
            n_workers=workers,
            threads_per_worker=1,
            processes=True,
            dashboard_address=None,
        )
        client = distributed.Client(own_cluster)
    try:
        threads = 1 if own_cluster is not None else None
        # Keys name the batch too: a client keeps the results of earlier keys.
        batch_key = uuid.uuid4().hex[:12]
        # One call for all the tasks: the scheduler hears of them in one
        # message, not one each.
        futures = client.map(
            run_file,
            [path for path, _ in runs],
            [output for _, output in runs],
            operations=ops,
            depth=depth,
            allow_truncated=bool(allow_truncated),
            threads=threads,
            key=[
                f"bmpfx-{batch_key}-{index}-{os.path.basename(path)}"
                for index, (path, _) in enumerate(runs)
            ],
            pure=False,
        )
        if progress:
            distributed.progress(futures)
        results = _results(client, futures, [path for path, _ in runs])
    finally:
        if own_cluster is not None:
            client.close()
            own_cluster.close()
    for path, _ in runs:
        reason = results[path]
        if reason is None:
            report.done.append(path)
        else:
            report.failed[path] = reason
    return report
