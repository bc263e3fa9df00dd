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

import dataclasses
import os
import uuid
from typing import TYPE_CHECKING, Dict, Iterable, List, Optional, Sequence, Union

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
    alone because their outputs existed (``skipped``), each in the order
    given."""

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


def _outputs(paths: Sequence[str], out_dir: str) -> List[str]:
    by_name: Dict[str, str] = {}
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
        outputs.append(output)
    return outputs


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
    shared file system on a cluster of machines). The words are checked, and
    two inputs of the same file name or an output that would replace its
    input refused (ValueError), before any task starts.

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

    ops = list(ops)
    _bmpfx.check_words(word_bytes(ops), bool(allow_truncated))
    if depth not in (1, 4, 8, 16, 24, 32):
        raise ValueError(f"depth must be 1, 4, 8, 16, 24 or 32, not {depth!r}")
    inputs = [os.fsdecode(os.fspath(p)) for p in paths]
    out_dir = os.fsdecode(os.fspath(out_dir))
    outputs = _outputs(inputs, out_dir)
    os.makedirs(out_dir, exist_ok=True)

    report = BatchReport()
    runs = []
    for path, output in zip(inputs, outputs):
        if skip_existing and os.path.lexists(output):
            report.skipped.append(path)
        else:
            runs.append((path, output))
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
