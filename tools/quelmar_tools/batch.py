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
    for old in os.listdir(out):
        if re.fullmatch(r"list-[0-9]+\.tsv", old):
            os.remove(os.path.join(out, old))
    clear_outputs(out, runs)
    paths = []
    for i in range(count):
        path = os.path.join(out, "list-%d.tsv" % i)
        write_atomic(path, "".join(batch_line(out, p) for p in runs[i::count]))
        paths.append(path)
    return paths


def plot_one(out: str, name: str) -> None:
    """The picture of a checked product's report; a plot that fails says so and leaves none."""
    result = subprocess.run([program("quelmar-plot"), "-o", os.path.join(out, name + ".plot.png"), "--title", name,
                             os.path.join(out, name + ".report.txt")], stdin=subprocess.DEVNULL)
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


def run_batches(program: str, out: str, plan: List[Planned], jobs: int, plots: bool,
                progress: Optional[Progress], joblog: bool, more=None, total: int = 0) -> Optional[float]:
    """Runs the products of `plan` as batch lists on `jobs` batch processes at a time, writing each
    product's row as its run ends (and its picture with `plots`); a product without a run gets the
    files of one not run. `more`, when given, is called on a thread of its own while these run, and
    returns the plans that follow (of products described and planned meanwhile); `total` is the number
    of products in all, which sets the lists' length. Returns when the first row was written
    (time.monotonic), None when none was. Raises what `more` raised, once the runs have ended."""
    total = max(total, len(plan))
    chunk = max(1, min(BATCH_CHUNK_MAX, total // (jobs * 8) or 1))
    for old in os.listdir(out):
        if re.fullmatch(r"list-[0-9]+\.tsv", old):
            os.remove(os.path.join(out, old))
    joiner = Joiner()
    by_prefix: Dict[str, Planned] = {}
    events: "queue.Queue" = queue.Queue()
    pending: "collections.deque" = collections.deque()
    ready = threading.Condition()
    state = {"closed": False, "lists": 0, "raised": None}
    failures: List[str] = []

    def submit(group: List[Planned], size: int) -> None:
        for p in group:
            if not p.args:
                write_unplanned(out, p)
                events.put(("", 0.0, 0.0))
        runs = [p for p in group if p.args]
        if not runs:
            return
        clear_outputs(out, runs)
        count = -(-len(runs) // size)
        with ready:
            # Dealt out in turn, so that each list holds products from all over the group.
            for i in range(count):
                members = runs[i::count]
                path = os.path.join(out, "list-%d.tsv" % state["lists"])
                state["lists"] += 1
                write_atomic(path, "".join(batch_line(out, p) for p in members))
                by_prefix.update((os.path.join(out, p.name), p) for p in members)
                pending.append((path, members))
            ready.notify_all()

    def worker():
        while True:
            with ready:
                while not pending and not state["closed"]:
                    ready.wait()
                if not pending:
                    break
                path, members = pending.popleft()
            if any(p.join for p in members):
                kept = [p for p in members if joiner.ensure(p)]
                for p in members:
                    if not p.args:
                        write_unplanned(out, p)
                        events.put(("", 0.0, 0.0))
                if len(kept) < len(members):
                    write_atomic(path, "".join(batch_line(out, p) for p in kept))
            try:
                process = subprocess.Popen([program, "--batch", path], stdin=subprocess.DEVNULL,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            except OSError as error:
                failures.append("%s --batch %s: %s" % (program, path, error.strerror))
                continue
            started = time.time()
            for raw in process.stdout:
                _, _, prefix = raw.decode("utf-8", "surrogateescape").rstrip("\n").partition("\t")
                now = time.time()
                events.put((prefix, started, now - started))
                started = now
            stderr = process.stderr.read().decode("utf-8", "replace")
            if process.wait() != 0:
                failures.append("%s --batch %s ended with status %d: %s" % (
                    program, path, process.returncode, first_line(stderr)))
        events.put(None)

    def produce():
        try:
            if more is not None:
                submit(more(), chunk)
        except BaseException as error:  # raised again on the main thread
            state["raised"] = error
        finally:
            with ready:
                state["closed"] = True
                ready.notify_all()

    # The first lists short, so that every process starts at once.
    submit(plan, max(1, min(chunk, -(-len(plan) // jobs))))
    threads = [threading.Thread(target=worker, daemon=True) for _ in range(jobs)]
    for thread in threads + [threading.Thread(target=produce, daemon=True)]:
        thread.start()
    plot_pool = concurrent.futures.ThreadPoolExecutor(jobs) if plots else None
    log_lines = ["Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand\n"]
    first_row = None
    finished = 0
    while finished < len(threads):
        event = events.get()
        if event is None:
            finished += 1
            continue
        prefix, started, runtime = event
        if not prefix:  # a product that does not run
            if progress:
                progress.count(False)
            continue
        p = by_prefix.get(prefix)
        if p is None:
            continue
        row, status = run_row(out, p.name, p.file, p.orbit_names, p.note)
        if first_row is None:
            first_row = time.monotonic()
        log_lines.append("%d\t:\t%.3f\t%.3f\t0\t0\t%d\t0\t%s\n" % (
            len(log_lines), started, runtime, status,
            " ".join(shlex.quote(a) for a in [program] + p.args)))
        if progress:
            progress.count(status in (0, NOTHING_COMPARED))
        if plot_pool and status == 0:
            plot_pool.submit(plot_one, out, p.name)
    if plot_pool:
        plot_pool.shutdown(wait=True)
    if joblog and len(log_lines) > 1:
        write_atomic(os.path.join(out, JOBLOG_FILE), "".join(log_lines))
    for message in failures:
        sys.stderr.write("ERROR: %s\n" % message)
    if state["raised"] is not None:
        raise state["raised"]
    return first_row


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


