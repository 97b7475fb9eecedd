"""The comparison of two orbit folders: every pair of orbit files that cover the same satellite over an
overlapping span (compare_plan), each run as `quelmar --compare REFERENCE OTHER` through the batch
pool, gathered into the table pairs.tsv, the trend plots and the page."""

import datetime
import json
import os
import subprocess
import sys
import time
from typing import List, Sequence

from .batch import Progress, draw_picture, run_batches
from .compare_page import load_comparison, write_page
from .compare_plan import pair_orbits
from .compare_table import COMPARISON_FILE, HEADER, PAIRS_FILE, run_pair_row
from .describe import describe, discover_files, orbits_left_out, orbits_of, require_quelmar, tell_left_out
from .faults import NothingToCheck, UsageError
from .launch import program as tool
from .table import (GOOD_RESULTS, LEFT_OUT_FILE, RESULT_NOTHING_COMPARED, RESULT_OK, read_text, tsv_escape,
    write_atomic)


def left_out_table(folders: List[str], left_out: List[List]) -> str:
    """orbits-left-out.tsv of a comparison: each folder's files left out (relative to it), and why."""
    lines = ["folder\torbit_file\treason\n"]
    for folder, files in zip(folders, left_out):
        lines += ["%s\t%s\t%s\n" % (tsv_escape(folder), tsv_escape(os.path.relpath(path, folder)), tsv_escape(reason))
                  for path, reason in files]
    return "".join(lines)


def gather_pairs(out: str) -> int:
    """pairs.tsv from the pairs' rows (sorted by reference, other, satellite), the trend plots and the
    page; the exit status: 0 when every pair was compared or had nothing to compare, else 1."""
    rows = []
    for entry in sorted(os.listdir(out)):
        if entry.endswith(".row.tsv") and len(entry) > len(".row.tsv"):
            rows += [line + "\n" for line in read_text(os.path.join(out, entry)).split("\n") if line.strip()]
    rows.sort(key=lambda r: r.split("\t")[:3])
    write_atomic(os.path.join(out, PAIRS_FILE), HEADER + "\n" + "".join(rows))
    status = 0 if all(len(r.split("\t")) > 4 and r.split("\t")[4] in GOOD_RESULTS for r in rows) else 1
    if subprocess.run([tool("quelmar-plot"), "--archive", out, "-o", out], stdin=subprocess.DEVNULL).returncode:
        sys.stderr.write("WARNING: No trend plots in %s: quelmar-plot --archive failed (its message is above)\n"
                         % out)
    try:
        write_page(load_comparison(out), datetime.datetime.now(datetime.timezone.utc))
    except OSError as error:
        sys.stderr.write("ERROR: No page written in %s: %s\n" % (out, error.strerror or error))
        status = 1
    return status


def draw_pair(out: str, name: str) -> None:
    """OUT_DIR/NAME.plot.png of a pair: its -diffs file, with the radial fit of its summary."""
    prefix = os.path.join(out, name)
    draw_picture(out, name, ["--summary", prefix + ".summary.json", prefix + ".diffs.nc"])


def compare_folders(reference_dir: str, other_dir: str, out: str, jobs: int, plots: bool,
                    options: Sequence[str] = ()) -> int:
    """Compares the orbits of OTHER_DIR with those of REFERENCE_DIR into OUT_DIR, with `plots` each pair's
    -diffs file and, where the run's status is 0, its picture; `options` quelmar's words passed to each
    pair's run (compare_options.arguments, checked), recorded in comparison.json; the exit status (0 every pair compared
    or nothing compared, 1 any failed, NothingToCheck when no pair covers a common satellite over a
    common span)."""
    program = require_quelmar()
    for folder in (reference_dir, other_dir):
        if not os.path.isdir(folder):
            raise UsageError("No folder %s" % folder)
    reference_dir, other_dir, out = (os.path.abspath(f) for f in (reference_dir, other_dir, out))
    if reference_dir == other_dir:
        raise UsageError("The two orbit folders are one, %s: each orbit would be compared with itself" % other_dir)
    begin = time.monotonic()
    files = [discover_files(folder, set(), out) for folder in (reference_dir, other_dir)]
    described = describe(program, files[0] + files[1], jobs)
    left_out = [orbits_left_out(described, f) for f in files]
    pairs = pair_orbits(orbits_of(described, files[0]), orbits_of(described, files[1]), reference_dir, other_dir,
                        options)
    if not pairs:
        for folder, lost in zip((reference_dir, other_dir), left_out):
            tell_left_out(lost, folder, None)
        raise NothingToCheck("No orbit of %s covers a satellite of an orbit of %s over a common span: nothing to "
                             "compare" % (other_dir, reference_dir))
    try:
        os.makedirs(out, exist_ok=True)
    except OSError:
        raise UsageError("Cannot make the folder %s" % out)
    record = {"reference_dir": reference_dir, "other_dir": other_dir}
    if options:  # without them, the file of a comparison with quelmar's defaults as it always was
        record["options"] = list(options)
    write_atomic(os.path.join(out, COMPARISON_FILE), json.dumps(record) + "\n")
    # Each folder's on standard error (the first few, with OUT_DIR), then both in the one file.
    for folder, lost in zip((reference_dir, other_dir), left_out):
        tell_left_out(lost, folder, out)
    write_atomic(os.path.join(out, LEFT_OUT_FILE), left_out_table([reference_dir, other_dir], left_out))
    if plots:
        for p in pairs:
            p.args += ["-diffs", os.path.join(out, p.name + ".diffs.nc")]
    progress = Progress(len(pairs), sys.stderr)
    try:
        run_batches(program, out, pairs, jobs, plots, progress, joblog=True, row_of_ended=run_pair_row,
                    picture=draw_pair)
    finally:
        progress.close()
    status = gather_pairs(out)
    results = [r.split("\t")[4] for r in read_text(os.path.join(out, PAIRS_FILE)).splitlines()[1:]]
    compared, empty = results.count(RESULT_OK), results.count(RESULT_NOTHING_COMPARED)
    sys.stdout.write("%d pair%s: %d compared, %d nothing compared, %d failed\npage: %s\ntime: %.2f s\n" % (
        len(results), "" if len(results) == 1 else "s", compared, empty, len(results) - compared - empty,
        os.path.join(out, "index.html"), time.monotonic() - begin))
    return status
