"""The table of a comparison of two orbit folders: its columns, its file names, and each pair's row
from its run's files."""

import json
import os
from typing import Tuple

from .table import (NOTHING_COMPARED, RESULT_FAILED, RESULT_NOTHING_COMPARED, RESULT_OK, dig, first_error,
    first_line, jq_cell, mm_cell, read_text, tsv_escape, write_atomic)

# The files of the whole comparison in OUT_DIR: the table; the folders compared
# ({"reference_dir": ..., "other_dir": ...}, which also tells the trends and the page that the
# folder holds a comparison). The orbit files of either folder left out, and why, are in
# table.LEFT_OUT_FILE, with the folder as a first column.
PAIRS_FILE = "pairs.tsv"
COMPARISON_FILE = "comparison.json"

# The table's columns (pairs.tsv and each NAME.row.tsv), the note last: the pair's files (relative to
# their folders), the satellite chosen with -sat (empty when none is), the run's status and result, the
# first and last compared epoch (TAI s), the reference's epochs and those compared, the RMS of each
# component and in 3-D (mm), the radial bias and the once-per-revolution amplitude with their
# standard errors (mm) and the Helmert translations (mm), from the summary's signatures.
COLUMNS = ("reference", "other", "satellite", "status", "result", "first_tai", "last_tai", "epochs", "compared",
           "radial_rms_mm", "along_track_rms_mm", "cross_track_rms_mm", "3d_rms_mm", "radial_bias_mm",
           "radial_bias_error_mm", "once_per_revolution_mm", "once_per_revolution_error_mm", "translation_x_mm",
           "translation_y_mm", "translation_z_mm", "note")
HEADER = "\t".join(COLUMNS)

# Where the row's figures are in the summary's pair, under its keys.
RMS_KEYS = ("radial", "along_track", "cross_track", "3d")
SIGNATURE_KEYS = (("radial_fit", "bias_mm", "value"), ("radial_fit", "bias_mm", "standard_error"),
                  ("radial_fit", "once_per_revolution", "amplitude_mm", "value"),
                  ("radial_fit", "once_per_revolution", "amplitude_mm", "standard_error"),
                  ("helmert", "translation_mm", "x", "value"), ("helmert", "translation_mm", "y", "value"),
                  ("helmert", "translation_mm", "z", "value"))


def summary_pair(summary_text: str):
    """The first pair of a comparison's summary (a run of two sources has one), {} when there is none."""
    try:
        summary = json.loads(summary_text)
    except ValueError:
        return {}
    pairs = summary.get("pairs") if isinstance(summary, dict) else None
    return pairs[0] if isinstance(pairs, list) and pairs and isinstance(pairs[0], dict) else {}


def pair_row(reference: str, other: str, satellite: str, status: str, result: str, note: str,
             summary_text: str) -> str:
    """The row (with its line end) of one pair; summary_text the run's summary, "" for none. The result
    is ok, or nothing compared when no epoch was, for a status of 0 or 3, else `result`."""
    pair = summary_pair(summary_text) if summary_text.strip() else {}
    compared = dig(pair, "epochs", "compared")
    if status in ("0", str(NOTHING_COMPARED)) and isinstance(compared, int) and not isinstance(compared, bool):
        result = RESULT_OK if compared else RESULT_NOTHING_COMPARED
    cells = [tsv_escape(reference), tsv_escape(other), tsv_escape(satellite), tsv_escape(status), tsv_escape(result),
             jq_cell(dig(pair, "compared_ttai", "first")), jq_cell(dig(pair, "compared_ttai", "last")),
             jq_cell(dig(pair, "epochs", "reference")), jq_cell(compared)]
    cells += [mm_cell(dig(pair, "difference_mm", key, "rms")) for key in RMS_KEYS]
    cells += [mm_cell(dig(pair, "signatures", *keys)) for keys in SIGNATURE_KEYS]
    cells.append(tsv_escape(note))
    return "\t".join(cells) + "\n"


def run_pair_row(out: str, p) -> Tuple[str, int]:
    """The row of a pair's run that has ended (its files OUT_DIR/NAME.*), written to NAME.row.tsv;
    returns it and the run's status (-1 when it has none). `p` is the pair's plan (compare_plan.Pair)."""
    prefix = os.path.join(out, p.name)
    status_text = read_text(prefix + ".status").strip()
    status = int(status_text) if status_text.isdigit() else -1
    errors = read_text(prefix + ".errors.txt")
    summary = read_text(prefix + ".summary.json")
    note = p.note
    if status in (0, NOTHING_COMPARED):
        if not summary:
            note = (note + "; " if note else "") + "no run summary"
        elif status == NOTHING_COMPARED and errors:
            note = (note + "; " if note else "") + first_line(errors)
    elif errors:
        note = (note + "; " if note else "") + first_error(errors)
    row = pair_row(p.reference, p.other, p.satellite, status_text if status >= 0 else "", RESULT_FAILED, note,
                   summary)
    write_atomic(prefix + ".row.tsv", row)
    return row, status
