"""Gathering: the table summary.tsv from the products' rows, the trend plots, the page, the closing note."""

import json
import os
import shutil
import subprocess
import sys
from typing import Dict, List, Optional, Tuple

from .batch import run_row
from .launch import program
from .table import HEADER, empty_row, product_name, read_text, tsv_unescape, write_atomic
from .table import (GOOD_RESULTS, PLAN_STATE, RESULT_NOTHING_COMPARED, RESULT_NOT_FINISHED, RESULT_NOT_RUN,
    RESULT_OK, SUMMARY_FILE)

def load_state(out: str) -> List[dict]:
    try:
        with open(os.path.join(out, PLAN_STATE), encoding="utf-8") as stream:
            state = json.load(stream)
        return state if isinstance(state, list) else []
    except (OSError, ValueError):
        return []


def gather(out: str, list_path: Optional[str]) -> Tuple[int, List[str]]:
    """summary.tsv, the trends and the page from the files in OUT_DIR; a product of the plan or of
    LIST without a row gets the row of its run's files, else "not finished" (its run began) or
    "not run". Returns the exit status and the rows."""
    rows = {}
    for entry in os.listdir(out):
        if entry.endswith(".row.tsv") and len(entry) > len(".row.tsv"):
            rows[entry[:-len(".row.tsv")]] = read_text(os.path.join(out, entry))
    for item in load_state(out):
        name = item.get("name", "")
        if not name or name in rows or not item.get("runs"):
            continue
        file = os.path.basename(str(item.get("path", "")).rstrip("/"))
        prefix = os.path.join(out, name)
        if os.path.exists(prefix + ".status"):
            rows[name] = run_row(out, name, file, item.get("orbit", ""), item.get("note", ""))[0]
        elif os.path.exists(prefix + ".report.txt"):
            rows[name] = empty_row(file, item.get("orbit", ""), "", RESULT_NOT_FINISHED, "")
        else:
            rows[name] = empty_row(file, item.get("orbit", ""), "", RESULT_NOT_RUN, "")
    if list_path:
        for line in read_text(list_path).split("\n"):
            if line and product_name(line) not in rows:
                rows[product_name(line)] = empty_row(os.path.basename(line.rstrip("/")), "", "", RESULT_NOT_RUN, "")
    lines = sorted((row for text in rows.values() for row in text.splitlines(keepends=True) if row.strip()),
                   key=lambda r: (r.split("\t", 1)[0].encode("utf-8", "surrogateescape"),
                                  r.encode("utf-8", "surrogateescape")))
    lines = [line if line.endswith("\n") else line + "\n" for line in lines]
    write_atomic(os.path.join(out, SUMMARY_FILE), HEADER + "\n" + "".join(lines))
    status = 0
    for line in lines:
        cells = line.rstrip("\n").split("\t")
        if len(cells) < 4 or cells[3] not in GOOD_RESULTS:
            status = 1
    shutil.rmtree(os.path.join(out, "joined-orbits"), ignore_errors=True)
    if subprocess.run([program("quelmar-plot"), "--archive", out, "-o", out], stdin=subprocess.DEVNULL).returncode:
        sys.stderr.write("WARNING: No trend plots in %s: quelmar-plot --archive failed (its message is above)\n"
                         % out)
    if subprocess.run([program("quelmar-archive-page"), out], stdin=subprocess.DEVNULL).returncode:
        sys.stderr.write("ERROR: No page written in %s\n" % out)
        status = 1
    return status, lines


def closing_note(out: str, lines: List[str], times: Dict[str, float], stream) -> None:
    """N checked, M nothing compared, K failed with the first three reasons, the page, the time split."""
    cells = [line.rstrip("\n").split("\t") for line in lines]
    checked = sum(1 for c in cells if c[3] == RESULT_OK)
    empty = sum(1 for c in cells if c[3] == RESULT_NOTHING_COMPARED)
    failed = [c for c in cells if c[3] not in GOOD_RESULTS]
    stream.write("%d product%s: %d checked, %d nothing compared, %d failed\n" % (
        len(cells), "" if len(cells) == 1 else "s", checked, empty, len(failed)))
    for c in failed[:3]:
        stream.write("  %s: %s\n" % (c[0], tsv_unescape(c[-1]) or c[3]))
    if len(failed) > 3:
        stream.write("  ... and %d more (%s)\n" % (len(failed) - 3, SUMMARY_FILE))
    stream.write("page: %s\n" % os.path.join(out, "index.html"))
    if times:
        stream.write("time: %s\n" % ", ".join("%s %.2f s" % (key, times[key]) for key in
                                               ("describe", "plan", "batch", "gather", "whole") if key in times))
        if "first row after" in times:
            stream.write("first row after %.2f s\n" % times["first row after"])


