"""The archive check's table: its columns, the statuses and results of its rows, the names of a
product's files, and the cells as the check writes and reads them."""

import datetime
import json
import os
import re

# The TAI date the summaries' and reports' epochs count seconds from (TAI has
# no leap seconds: adding the seconds to it gives the exact TAI calendar date).
TAI_ORIGIN = datetime.datetime(2000, 1, 1)
# pos_vek epochs are GPS seconds from 2000-01-01 12:00:00; the described
# first/last epochs are TAI seconds from 2000-01-01 00:00:00, and TAI = GPS + 19 s.
POSVEK_TO_TAI_S = 43200.0 + 19.0

# quelmar's exit status for a run that went well but compared no epoch.
NOTHING_COMPARED = 3
# The status a product's row gets when it fails before quelmar runs (no orbit),
# and when quelmar cannot describe it (it cannot read it: a run's status 2).
STATUS_NOT_PLANNED = 1
STATUS_UNREADABLE = 2

# The table's columns (summary.tsv and each NAME.row.tsv), the note last.
COLUMNS = ("product", "orbit", "status", "result", "epochs", "compared", "skipped_before", "skipped_after",
           "skipped_gap", "skipped_interpolation", "skipped_altitude", "latitude_warnings", "longitude_warnings",
           "altitude_warnings", "ssha_fills", "mean_mm", "sd_mm", "rms_mm", "min_mm", "max_mm", "note")
HEADER = "\t".join(COLUMNS)
# A row's results: a run that compared epochs, one that compared none, and
# the failures (a run that failed, one begun but not ended, one never begun).
RESULT_OK = "ok"
RESULT_NOTHING_COMPARED = "nothing compared"
RESULT_FAILED = "failed"
RESULT_NOT_FINISHED = "not finished"
RESULT_NOT_RUN = "not run"
GOOD_RESULTS = (RESULT_OK, RESULT_NOTHING_COMPARED)

# The check's files about the whole check, in OUT_DIR: the table; each
# product's orbit and why (product, orbit, reason); what gathering and the page
# need of the plan (a JSON list: path, name, orbit, note, runs, first_tai);
# every product; the folders checked ({"product_dir": ..., "orbit_dir": ...});
# the orbit files left out and why; the job log of local runs.
SUMMARY_FILE = "summary.tsv"
PLAN_FILE = "plan.tsv"
PLAN_STATE = "plan.json"
PRODUCT_LIST = "products.txt"
CHECK_FILE = "check.json"
LEFT_OUT_FILE = "orbits-left-out.tsv"
JOBLOG_FILE = "joblog.tsv"
# The orbit files left out that standard error and the page name; the rest
# are counted, and listed only in LEFT_OUT_FILE.
LEFT_OUT_SHOWN = 10


def tsv_escape(text: str) -> str:
    """A text cell as jq's @tsv writes it."""
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def tsv_unescape(text: str) -> str:
    """A cell of the check's TSV files as it was before tsv_escape."""
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), text)


def jq_cell(value) -> str:
    """A JSON value as a cell of jq's @tsv: null empty, numbers as jq prints them."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        if value.is_integer() and abs(value) < 1e17:
            return str(int(value))
        return "%.17g" % value
    if isinstance(value, str):
        return tsv_escape(value)
    return tsv_escape(json.dumps(value, separators=(",", ":")))


def mm_cell(value) -> str:
    """A figure of the altitude difference in mm to the micrometre (no minus before 0.000)."""
    if value is None or isinstance(value, bool) or not isinstance(value, (int, float)):
        return jq_cell(value)
    text = "%.3f" % float(value)
    return "0.000" if text == "-0.000" else text


def dig(value, *keys):
    for key in keys:
        if not isinstance(value, dict):
            return None
        value = value.get(key)
    return value


def read_text(path: str) -> str:
    try:
        with open(path, "rb") as stream:
            return stream.read().decode("utf-8", "surrogateescape")
    except OSError:
        return ""


def first_line(text: str) -> str:
    return text.split("\n", 1)[0] if text else ""


def first_error(text: str) -> str:
    """The first line of standard error that says what failed: the first ERROR line, else the first."""
    for line in text.split("\n"):
        if line.startswith("ERROR: "):
            return line
    return first_line(text)


def empty_row(product: str, orbit: str, status: str, result: str, note: str) -> str:
    cells = [tsv_escape(product), tsv_escape(orbit), tsv_escape(status), tsv_escape(result)]
    return "\t".join(cells + [""] * (len(COLUMNS) - len(cells) - 1) + [tsv_escape(note)]) + "\n"


def row_of(product: str, orbit: str, status: str, result: str, note: str, summary_text: str) -> str:
    """The table row (with its line end) of one product; summary_text the run summary, "" for none.

    The result is ok or nothing compared from the summary's compared epochs
    when the status is 0 or 3, else `result`; the figures are the summary's.
    """
    if not summary_text.strip():
        return empty_row(product, orbit, status, result, note)
    try:
        summary = json.loads(summary_text)
    except ValueError:
        summary = None
    if not isinstance(summary, dict):
        summary = {}
    compared = dig(summary, "epochs", "compared")
    numeric = isinstance(compared, (int, float)) and not isinstance(compared, bool)
    if status not in ("0", str(NOTHING_COMPARED)) or not numeric:
        pass
    elif compared == 0:
        result = RESULT_NOTHING_COMPARED
    else:
        result = RESULT_OK
    skipped = dig(summary, "epochs", "skipped")
    cells = [tsv_escape(product), tsv_escape(orbit), tsv_escape(status), tsv_escape(result),
             jq_cell(dig(summary, "epochs", "product")), jq_cell(compared)]
    cells += [jq_cell(dig(skipped, key)) for key in
              ("before_orbit", "after_orbit", "orbit_gap", "interpolation_failed", "altitude_missing")]
    cells += [jq_cell(dig(summary, "warnings", key)) for key in ("latitude", "longitude", "altitude")]
    cells.append(jq_cell(summary.get("ssha_fills")))
    cells += [mm_cell(dig(summary, "altitude_difference_mm", key)) for key in
              ("mean", "standard_deviation", "rms", "minimum", "maximum")]
    cells.append(tsv_escape(note))
    return "\t".join(cells) + "\n"


def write_atomic(path: str, text: str) -> None:
    """Writes the file whole or not at all (a reader never sees half of it)."""
    part = path + ".part"
    with open(part, "wb") as stream:
        stream.write(text.encode("utf-8", "surrogateescape"))
    os.replace(part, path)


def product_name(path: str) -> str:
    """NAME of a product NAME.nc, NAME.nc.gz (or a folder NAME), as its files in OUT_DIR are named."""
    name = os.path.basename(path.rstrip("/")) or path
    if name.endswith(".gz"):
        name = name[:-3]
    if name.endswith(".nc"):
        name = name[:-3]
    return name


