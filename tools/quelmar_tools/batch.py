"""The runs: batch lists for `quelmar --batch`, run by a pool of processes, each run's row as it ends."""

import collections
import concurrent.futures
import math
import os
import queue
import re
import shlex
import subprocess
import sys
import threading
import time
from typing import Dict, List, Optional, Tuple

from .faults import UsageError
from .launch import program
from .join import join_posvek
from .plan import Planned, seconds_text
from .table import (NOTHING_COMPARED, STATUS_NOT_PLANNED, empty_row, first_error, first_line, read_text, row_of,
    write_atomic)
from .table import JOBLOG_FILE, RESULT_FAILED, RESULT_NOTHING_COMPARED

# A batch list holds at most this many products, so that the pool's
# processes share the work out evenly to the end.
BATCH_CHUNK_MAX = 64


def run_row(out: str, name: str, file: str, orbit: str, note: str) -> Tuple[str, int]:
    """The row of a run that has ended (its files in OUT_DIR), written to NAME.row.tsv; returns it and
    the run's status (-1 when it has none)."""
    prefix = os.path.join(out, name)
    status_text = read_text(prefix + ".status").strip()
    status = int(status_text) if status_text.isdigit() else -1
    errors = read_text(prefix + ".errors.txt")
    summary = read_text(prefix + ".summary.json")
    result = RESULT_FAILED
    if status in (0, NOTHING_COMPARED):
        if not summary:
            note = (note + "; " if note else "") + "no run summary"
    elif errors:
        note = (note + "; " if note else "") + first_error(errors)
    if status == NOTHING_COMPARED:
        result = RESULT_NOTHING_COMPARED
        if errors:
            note = (note + "; " if note else "") + first_line(errors)
    row = row_of(file, orbit, status_text if status >= 0 else "", result, note, summary)
    write_atomic(prefix + ".row.tsv", row)
    return row, status


def product_row(out: str, p: Planned) -> Tuple[str, int]:
    """run_row of the product planned as `p`."""
    return run_row(out, p.name, p.file, p.orbit_names, p.note)


class Joiner:
    """Writes each joined orbit once, when the first run that needs it is about to start."""

    def __init__(self):
        self.lock = threading.Lock()
        self.written: Dict[str, str] = {}  # joined path -> "" or the message of its failure

    def ensure(self, planned: Planned) -> bool:
        """Whether the product's joined orbit (if any) is there; when it cannot be written, the
        product gets the message and no run (its files are those of a product not run)."""
        if not planned.join or not planned.joined_path:
            return True
        with self.lock:
            if planned.joined_path not in self.written:
                try:
                    os.makedirs(os.path.dirname(planned.joined_path), exist_ok=True)
                    join_posvek(planned.joined_path, planned.join)
                    self.written[planned.joined_path] = ""
                except OSError as error:
                    self.written[planned.joined_path] = str(error)
            fault = self.written[planned.joined_path]
        if fault:
            planned.status = STATUS_NOT_PLANNED
            planned.error = "ERROR: Could not join the orbit files %s: %s" % (planned.orbit_names, fault)
            planned.args = []
        return not fault

    def all(self, out: str, plan: List[Planned]) -> None:
        """Every joined orbit of `plan` now; products whose orbit cannot be joined get their row."""
        for p in plan:
            if not self.ensure(p):
                write_unplanned(out, p)


def write_unplanned(out: str, p: Planned) -> str:
    """The files of a product that does not run: its message as standard error, empty report and summary."""
    prefix = os.path.join(out, p.name)
    write_atomic(prefix + ".errors.txt", p.error + "\n")
    write_atomic(prefix + ".report.txt", "")
    write_atomic(prefix + ".summary.json", "")
    row = empty_row(p.file, p.orbit_names, str(p.status), RESULT_FAILED, p.error)
    write_atomic(prefix + ".row.tsv", row)
    return row


def batch_line(out: str, p: Planned) -> str:
    for arg in p.args + [out]:
        if "\t" in arg or "\n" in arg:
            raise UsageError("A path holds a tab or a line end, which a batch list cannot hold: %r" % arg)
    return "\t".join([os.path.join(out, p.name)] + p.args) + "\n"


def clear_outputs(out: str, runs: List[Planned]) -> None:
    """Removes what an earlier check in OUT_DIR left of these runs (status, row, report), so that
    none of it passes for this check's."""
    for p in runs:
        for suffix in (".status", ".row.tsv", ".report.txt"):
            try:
                os.remove(os.path.join(out, p.name + suffix))
            except FileNotFoundError:
                pass


def write_lists(out: str, runs: List[Planned], count: int) -> List[str]:
    """Batch lists OUT_DIR/list-N.tsv, products dealt out in turn; returns their paths."""
    remove_lists(out)
    clear_outputs(out, runs)
    paths = []
    for i in range(count):
        path = os.path.join(out, "list-%d.tsv" % i)
        write_atomic(path, "".join(batch_line(out, p) for p in runs[i::count]))
        paths.append(path)
    return paths


def plot_one(out: str, name: str) -> None:
    """The picture of a checked product's report; a plot that fails says so and leaves none."""
    draw_picture(out, name, [os.path.join(out, name + ".report.txt")])


def draw_picture(out: str, name: str, inputs: List[str]) -> None:
    """OUT_DIR/NAME.plot.png by quelmar-plot from its input arguments `inputs`; a plot that fails says so
    and leaves none."""
    result = subprocess.run([program("quelmar-plot"), "-o", os.path.join(out, name + ".plot.png"), "--title", name]
                            + inputs, stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        sys.stderr.write("WARNING: No picture of %s: quelmar-plot failed (its message is above)\n" % name)


class Progress:
    """Counts runs as they end; on a terminal, one line that it rewrites."""

    def __init__(self, total: int, stream):
        self.total, self.done, self.failed = total, 0, 0
        self.start = time.monotonic()
        self.stream = stream
        self.shown = stream.isatty()
        self.last_draw = 0.0

    def count(self, ok: bool) -> None:
        self.done += 1
        self.failed += 0 if ok else 1
        now = time.monotonic()
        if self.shown and (now - self.last_draw >= 0.2 or self.done == self.total):
            self.last_draw = now
            elapsed = now - self.start
            rate = self.done / elapsed if elapsed > 0 else 0.0
            left = (self.total - self.done) / rate if rate > 0 else float("nan")
            self.stream.write("\r%d/%d done, %d failed, %.1f products/s, %s left\033[K" % (
                self.done, self.total, self.failed, rate, "?" if math.isnan(left) else seconds_text(left)))
            self.stream.flush()

    def close(self) -> None:
        if self.shown and self.done:
            self.stream.write("\n")
            self.stream.flush()


# The header line of OUT_DIR/joblog.tsv, one line per run below it.
JOBLOG_HEADER = "Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand\n"
# What a product that does not run puts on the pool's events: no prefix.
NOT_RUN = ("", 0.0, 0.0)


def remove_lists(out: str) -> None:
    """Removes the batch lists OUT_DIR/list-N.tsv an earlier check left."""
    for old in os.listdir(out):
        if re.fullmatch(r"list-[0-9]+\.tsv", old):
            os.remove(os.path.join(out, old))


class BatchPool:
    """Runs products as batch lists on `jobs` batch processes of `program` at a time, writing each
    product's row to OUT_DIR as its run ends (and its picture with `plots`); a product without a run
    gets the files of one not run; with `joblog`, the runs' times go to OUT_DIR/joblog.tsv.

    Worker threads take the lists from a queue that `submit` fills and `close` ends; each run's end is
    read from its batch's progress lines and put on `events`, which `collect` (on the calling thread)
    turns into rows, joblog lines and pictures."""

    def __init__(self, program: str, out: str, jobs: int, plots: bool, progress: Optional[Progress],
                 chunk: int, joblog: bool, row_of_ended=None, picture=None):
        self.program, self.out, self.jobs, self.plots, self.progress = program, out, jobs, plots, progress
        # The row of a run that has ended: (OUT_DIR, its plan) -> (row, status); a product's by default.
        self.row_of_ended = row_of_ended or product_row
        # The picture of a run that ended with status 0, with `plots`: (OUT_DIR, NAME); a report's by default.
        self.picture = picture or plot_one
        self.joblog = joblog  # whether the runs' times go to OUT_DIR/joblog.tsv
        self.chunk = chunk  # the most products of a list after the first ones
        self.joiner = Joiner()
        self.by_prefix: Dict[str, Planned] = {}  # OUT_DIR/NAME -> its product
        self.events: "queue.Queue" = queue.Queue()  # (prefix, start, run time); None: a worker ended
        self.pending: "collections.deque" = collections.deque()  # (list path, its products)
        self.ready = threading.Condition()  # guards pending, closed and lists
        self.closed = False  # no list comes after those pending
        self.lists = 0  # lists written so far, the number of the next one
        self.raised: Optional[BaseException] = None  # what the producer of more plans raised
        self.failures: List[str] = []  # batch processes that could not start or ended badly
        self.log_lines = [JOBLOG_HEADER]

    def not_run(self, group: List[Planned]) -> None:
        """The files of the products of `group` that have no run, each counted as it is written."""
        for p in group:
            if not p.args:
                write_unplanned(self.out, p)
                self.events.put(NOT_RUN)

    def submit(self, group: List[Planned], size: int) -> None:
        """Batch lists of at most `size` products of `group`, queued for the workers; those without a
        run get their files now."""
        self.not_run(group)
        runs = [p for p in group if p.args]
        if not runs:
            return
        clear_outputs(self.out, runs)
        count = -(-len(runs) // size)
        with self.ready:
            # Dealt out in turn, so that each list holds products from all over the group.
            for i in range(count):
                members = runs[i::count]
                path = os.path.join(self.out, "list-%d.tsv" % self.lists)
                self.lists += 1
                write_atomic(path, "".join(batch_line(self.out, p) for p in members))
                self.by_prefix.update((os.path.join(self.out, p.name), p) for p in members)
                self.pending.append((path, members))
            self.ready.notify_all()

    def close(self) -> None:
        """No more lists: the workers end once the pending ones have run."""
        with self.ready:
            self.closed = True
            self.ready.notify_all()

    def next_list(self) -> Optional[Tuple[str, List[Planned]]]:
        """The next pending list, waiting for one; None once the pool is closed and none is left."""
        with self.ready:
            while not self.pending and not self.closed:
                self.ready.wait()
            return self.pending.popleft() if self.pending else None

    def join_orbits(self, path: str, members: List[Planned]) -> None:
        """The joined orbits of a list's products; those whose orbit cannot be joined leave the list."""
        if not any(p.join for p in members):
            return
        kept = [p for p in members if self.joiner.ensure(p)]
        self.not_run(members)
        if len(kept) < len(members):
            write_atomic(path, "".join(batch_line(self.out, p) for p in kept))

    def run_list(self, path: str) -> None:
        """One batch process on the list at `path`, each run's end put on the events as it is read."""
        try:
            process = subprocess.Popen([self.program, "--batch", path], stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        except OSError as error:
            self.failures.append("%s --batch %s: %s" % (self.program, path, error.strerror))
            return
        started = time.time()
        for raw in process.stdout:
            _, _, prefix = raw.decode("utf-8", "surrogateescape").rstrip("\n").partition("\t")
            now = time.time()
            self.events.put((prefix, started, now - started))
            started = now
        stderr = process.stderr.read().decode("utf-8", "replace")
        if process.wait() != 0:
            self.failures.append("%s --batch %s ended with status %d: %s" % (
                self.program, path, process.returncode, first_line(stderr)))

    def worker(self) -> None:
        """A worker thread: lists until there are none, then its end on the events."""
        while True:
            taken = self.next_list()
            if taken is None:
                break
            path, members = taken
            self.join_orbits(path, members)
            self.run_list(path)
        self.events.put(None)

    def produce(self, more) -> None:
        """The producer thread: the lists of the plans `more` returns, then the pool closed; what `more`
        raises is kept for the calling thread."""
        try:
            self.submit(more(), self.chunk)
        except BaseException as error:  # raised again on the calling thread
            self.raised = error
        finally:
            self.close()

    def row_of_run(self, event: Tuple[str, float, float], plot_pool) -> Optional[float]:
        """The row (and joblog line, count and picture) of the run an event reports; when it was written
        (time.monotonic), None for an event of no run of this pool."""
        prefix, started, runtime = event
        if not prefix:  # a product that does not run
            if self.progress:
                self.progress.count(False)
            return None
        p = self.by_prefix.get(prefix)
        if p is None:
            return None
        row, status = self.row_of_ended(self.out, p)
        written = time.monotonic()
        self.log_lines.append("%d\t:\t%.3f\t%.3f\t0\t0\t%d\t0\t%s\n" % (
            len(self.log_lines), started, runtime, status,
            " ".join(shlex.quote(a) for a in [self.program] + p.args)))
        if self.progress:
            self.progress.count(status in (0, NOTHING_COMPARED))
        if plot_pool and status == 0:
            plot_pool.submit(self.picture, self.out, p.name)
        return written

    def collect(self) -> Optional[float]:
        """The rows of the runs as they end, until every worker has ended; when the first was written."""
        plot_pool = concurrent.futures.ThreadPoolExecutor(self.jobs) if self.plots else None
        first_row = None
        finished = 0
        while finished < self.jobs:
            event = self.events.get()
            if event is None:
                finished += 1
                continue
            written = self.row_of_run(event, plot_pool)
            if first_row is None:
                first_row = written
        if plot_pool:
            plot_pool.shutdown(wait=True)
        return first_row

    def run(self, plan: List[Planned], more=None) -> Optional[float]:
        """Runs `plan`, and the plans `more` returns (called on a thread of its own while these run),
        to the end; returns when the first row was written (time.monotonic), None when none was.
        Raises what `more` raised, once the runs have ended."""
        # The first lists short, so that every process starts at once.
        self.submit(plan, max(1, min(self.chunk, -(-len(plan) // self.jobs))))
        threads = [threading.Thread(target=self.worker, daemon=True) for _ in range(self.jobs)]
        threads.append(threading.Thread(target=self.produce, args=(more or list,), daemon=True))
        for thread in threads:
            thread.start()
        first_row = self.collect()
        if self.joblog and len(self.log_lines) > 1:
            write_atomic(os.path.join(self.out, JOBLOG_FILE), "".join(self.log_lines))
        for message in self.failures:
            sys.stderr.write("ERROR: %s\n" % message)
        if self.raised is not None:
            raise self.raised
        return first_row

def run_batches(program: str, out: str, plan: List[Planned], jobs: int, plots: bool,
                progress: Optional[Progress], joblog: bool, more=None, total: int = 0,
                row_of_ended=None, picture=None) -> Optional[float]:
    """Runs the products of `plan` on a BatchPool of `jobs` batch processes (see BatchPool.run), with
    OUT_DIR/joblog.tsv when `joblog`; `total` is the number of products in all (with those `more`
    returns), which sets the lists' length; `row_of_ended` makes each ended run's row and `picture`
    its picture (BatchPool)."""
    total = max(total, len(plan))
    remove_lists(out)
    chunk = max(1, min(BATCH_CHUNK_MAX, total // (jobs * 8) or 1))
    return BatchPool(program, out, jobs, plots, progress, chunk, joblog, row_of_ended, picture).run(plan, more)


def run_batches_from_list(program: str, out: str, list_path: str, runs: List[Planned], plots: bool) -> None:
    """Runs one batch list already written, writing each product's row as its run ends."""
    by_prefix = {os.path.join(out, p.name): p for p in runs}
    process = subprocess.Popen([program, "--batch", list_path], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
    for raw in process.stdout:
        _, _, prefix = raw.decode("utf-8", "surrogateescape").rstrip("\n").partition("\t")
        p = by_prefix.get(prefix)
        if p is None:
            continue
        _, status = run_row(out, p.name, p.file, p.orbit_names, p.note)
        if plots and status == 0:
            plot_one(out, p.name)
    process.wait()


