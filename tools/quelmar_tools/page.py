"""quelmar-archive-page: one HTML page over an archive check's output folder.

Reads what scripts/quelmar-check-archive leaves in OUT_DIR, for each product NAME

    NAME.row.tsv        its row of the table: exit status, result and note
    NAME.summary.json   the run summary (empty when the run failed)
    NAME.errors.txt     the run's standard error
    NAME.report.txt     the report
    NAME.diffs.nc       the per-epoch differences, when the check wrote them
    NAME.plot.png       the report's picture, when the check drew it (--plots)

and for the whole check summary.tsv (the table, which also holds a row for
each product that was not run), plan.tsv (why each product got its orbit),
plan.json (each product's first epoch as quelmar described it), products.txt
(every product of the check), check.json (the folders checked),
orbits-left-out.tsv (the files of the orbit folder that are no orbit, and why),
joblog.tsv (the job log in GNU parallel's format, with
each job's times, and its exit status where a row gives none) and the trend
plots trend-*.png, and writes
OUT_DIR/index.html: a static page, its script and style inline, that works
from the file system with no network. It tells what was checked (folders,
program version, dates, products by outcome) and holds a table of every
product, sortable by any column, each row linking to that product's files.

Only the Python standard library is used, so that the page can be written
wherever the checks ran. `load_archive` is shared with the trend plots
(quelmar-archive-trends), which read the same folder.

Exit statuses: 0 the page was written; 1 the folder could not be read or the
page could not be written; 2 a usage error.
"""

import argparse
import datetime
import html
import json
import math
import os
import re
import shlex
import sys
import urllib.parse
from dataclasses import dataclass, field
from typing import Dict, List, Optional

from .table import COLUMNS as TABLE_COLUMNS
from .table import (CHECK_FILE, JOBLOG_FILE, LEFT_OUT_FILE, LEFT_OUT_SHOWN, NOTHING_COMPARED, PLAN_FILE,
    PLAN_STATE, PRODUCT_LIST, RESULT_NOTHING_COMPARED, RESULT_OK, SUMMARY_FILE, TAI_ORIGIN, first_error,
    product_name, tsv_unescape)

PROG = "quelmar-archive-page"

# A product's start in its name, as the archive check finds its orbit: a
# start and stop time (the first such pair), otherwise a day.
START_IN_NAME = re.compile(r"([0-9]{4})([0-9]{2})([0-9]{2})T([0-9]{2})([0-9]{2})([0-9]{2})_[0-9]{8}T[0-9]{6}")
DAY_IN_NAME = re.compile(r"[0-9]{4}-[0-9]{2}-[0-9]{2}")

# The table's results, and the page's outcome of each; any other result
# (failed, not finished, not run) is a failure.
RESULT_OUTCOMES = {RESULT_OK: "checked", RESULT_NOTHING_COMPARED: "nothing compared"}

# What a product's check came to.
CHECKED = "checked"          # at least one epoch compared
EMPTY = "nothing compared"   # the run succeeded, but every epoch was skipped
FAILED = "failed"            # the run failed (an exit status other than 0 and 3) or left no summary
OUTCOMES = (CHECKED, EMPTY, FAILED)

# The summary's skip reasons, in the report's order, with the page's column headings.
SKIP_REASONS = (
    ("before_orbit", "before orbit"),
    ("after_orbit", "after orbit"),
    ("orbit_gap", "orbit gap"),
    ("interpolation_failed", "interpolation failed"),
    ("altitude_missing", "altitude missing"),
)
WARNING_KINDS = ("latitude", "longitude", "altitude")

# Files of one product in the output folder: suffix and link text, in link order.
PRODUCT_FILES = (
    (".report.txt", "report"),
    (".summary.json", "summary"),
    (".errors.txt", "errors"),
    (".diffs.nc", "diffs"),
    (".plot.png", "plot"),
)

# The trend plots that quelmar-plot --archive draws into the output folder,
# with what each shows, in the page's order.
TREND_PLOTS = (
    ("trend-radial-bias.png", "Radial bias against product start time, with ±1 standard error"),
    ("trend-time-tag-bias.png", "Time-tag bias against product start time, with ±1 standard error"),
    ("trend-rms.png", "RMS of the altitude difference against product start time"),
)

PAGE_NAME = "index.html"



@dataclass
class Product:
    """What the output folder says of one product; None where it says nothing."""
    name: str                              # the product's name without .nc / .nc.gz
    outcome: str = FAILED
    exit_status: Optional[int] = None      # from the job log; None when it has no line for it
    signal: Optional[int] = None           # from the job log: the signal that ended the job, or 0
    first_error: str = ""                  # the first line of standard error that says ERROR, else the first line
    result: str = ""                       # the table's result; "" where the product has no row
    note: str = ""                         # the table's note
    orbit_names: str = ""                  # the table's orbit files, joined by +
    plan: str = ""                         # why the check took that orbit (plan.tsv), or why none
    summary: Optional[dict] = None         # the run summary; None when empty, missing or unreadable
    summary_fault: str = ""                # why a summary that is there could not be read
    start_ttai: Optional[float] = None     # first compared epoch, TAI s; or the first described; or the name's
    start_from_name: bool = False          # start_ttai comes from the name (its start, or its day)
    start_described: bool = False          # start_ttai is the product's first epoch as described, none compared
    product_path: str = ""                 # as the summary or the job log gives it
    orbit_path: str = ""
    files: Dict[str, str] = field(default_factory=dict)  # link text -> file name in the folder

    def figure(self, *keys):
        """The summary's value at the path `keys`, or None where any part is missing or null."""
        value = self.summary
        for key in keys:
            if not isinstance(value, dict) or key not in value:
                return None
            value = value[key]
        return value

    def number(self, *keys) -> Optional[float]:
        """A figure that is a finite number, else None (JSON null, a string, an object)."""
        value = self.figure(*keys)
        if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
            return None
        return float(value)


@dataclass
class JobRun:
    """One line of GNU parallel's job log."""
    start: float          # Unix time the job started
    runtime: float        # s
    exit_status: int
    signal: int
    product_path: str


@dataclass
class Archive:
    out_dir: str
    products: List[Product]               # sorted by name
    jobs_start: Optional[float] = None    # Unix time of the first job's start, from the job log
    jobs_end: Optional[float] = None      # and of the last job's end
    has_joblog: bool = False
    product_dir: str = ""                 # the folders the check was given (check.json); "" where not known
    orbit_dir: str = ""
    product_paths: List[str] = field(default_factory=list)  # every product of the check (products.txt)
    left_out: List[List[str]] = field(default_factory=list)  # [orbit file, why] of each file left out

    def count(self, outcome: str) -> int:
        return sum(1 for p in self.products if p.outcome == outcome)

    def versions(self) -> List[str]:
        found = {p.figure("quelmar_version") for p in self.products}
        return sorted(v for v in found if isinstance(v, str))

    def folders(self, path_attr: str) -> List[str]:
        """The folders of the products' (or orbits') paths, as the summaries and job log give them, and for
        the products those of every product of the check."""
        found = {os.path.dirname(getattr(p, path_attr)) for p in self.products if getattr(p, path_attr)}
        if path_attr == "product_path":
            found |= {os.path.dirname(path.rstrip("/")) for path in self.product_paths}
        return sorted(found)

    def folder_text(self, given: str, path_attr: str) -> str:
        """The folder the check was given, with how many folders below it hold the files; without one,
        the folders of the files themselves."""
        found = self.folders(path_attr)
        if not given:
            return "\n".join(found) or "(not known)"
        below = [f for f in found if f != given]
        return given + ("\n(and %d folder%s below it)" % (len(below), "" if len(below) == 1 else "s")
                        if below else "")


def tai_text(ttai: Optional[float], with_seconds: bool = True) -> str:
    """A ttai value as a TAI calendar date and time, or "" for None or a value beyond the calendar."""
    if ttai is None:
        return ""
    try:
        when = TAI_ORIGIN + datetime.timedelta(seconds=ttai)
    except (OverflowError, ValueError):
        return ""
    return when.strftime("%Y-%m-%d %H:%M:%S" if with_seconds else "%Y-%m-%d")


def day_ttai(name: str) -> Optional[float]:
    """Seconds from 2000-01-01 00:00 to the start in `name`, or None.

    The start is that of the first YYYYMMDDTHHMMSS_YYYYMMDDTHHMMSS pair, else
    00:00 of the first YYYY-MM-DD day. The name gives a UTC time, not a TAI
    one: the value stands in for a product's start where it has no compared
    epoch, and is marked so.
    """
    match = START_IN_NAME.search(name)
    try:
        if match:
            day = datetime.datetime(*(int(part) for part in match.groups()))
        else:
            match = DAY_IN_NAME.search(name)
            if not match:
                return None
            day = datetime.datetime.strptime(match.group(0), "%Y-%m-%d")
    except ValueError:
        return None
    return (day - TAI_ORIGIN).total_seconds()


def read_rows(path: str) -> Dict[str, List[str]]:
    """The table's rows in the file `path` (summary.tsv or NAME.row.tsv), by product NAME.

    A header line and lines that are no row of the table are left out.
    Returns {} when there is no such file.
    """
    rows: Dict[str, List[str]] = {}
    text = _read_text(path)
    for line in text.splitlines():
        cells = line.split("\t")
        if len(cells) != len(TABLE_COLUMNS) or tuple(cells[:4]) == TABLE_COLUMNS[:4] or not cells[0]:
            continue
        rows[product_name(cells[0])] = cells
    return rows


def read_plan(path: str) -> Dict[str, str]:
    """The plan's reasons (plan.tsv: product, orbit, reason, with a header) by product NAME; {} without one."""
    plans: Dict[str, str] = {}
    for line in _read_text(path).splitlines()[1:]:
        cells = line.split("\t")
        if len(cells) == 3 and cells[0]:
            plans[product_name(cells[0])] = tsv_unescape(cells[2])
    return plans


def read_joblog(path: str) -> List[JobRun]:
    """The job log's lines, in the log's order (a product run again has a later line).

    The product is the command's argument that ends in .nc or .nc.gz (GNU
    parallel writes the command shell-quoted). Lines that cannot be read are
    left out. Returns [] when there is no job log.
    """
    runs: List[JobRun] = []
    try:
        with open(path, encoding="utf-8", errors="replace") as stream:
            lines = stream.read().splitlines()
    except FileNotFoundError:
        return runs
    if not lines:
        return runs
    header = lines[0].split("\t")
    try:
        columns = {key: header.index(key) for key in ("Starttime", "JobRuntime", "Exitval", "Signal", "Command")}
    except ValueError:
        return runs
    for line in lines[1:]:
        cells = line.split("\t")
        if len(cells) < len(header):
            continue
        # The command may itself hold tabs: it is the last column, so join them back.
        command = "\t".join(cells[columns["Command"]:])
        try:
            words = shlex.split(command)
        except ValueError:
            words = command.split()
        products = [w for w in words if w.endswith(".nc") or w.endswith(".nc.gz")]
        if not products:
            continue
        try:
            run = JobRun(float(cells[columns["Starttime"]]), float(cells[columns["JobRuntime"]]),
                         int(cells[columns["Exitval"]]), int(cells[columns["Signal"]]), products[-1])
        except ValueError:
            continue
        runs.append(run)
    return runs


def read_first_epochs(path: str) -> Dict[str, float]:
    """The products' first epochs as described (plan.json: a list of objects with name and first_tai), by
    NAME; {} without the file or where it cannot be read."""
    try:
        state = json.loads(_read_text(path) or "[]")
    except ValueError:
        return {}
    firsts = {}
    for item in state if isinstance(state, list) else []:
        first = item.get("first_tai") if isinstance(item, dict) else None
        if isinstance(first, (int, float)) and not isinstance(first, bool) and math.isfinite(first):
            firsts[str(item.get("name", ""))] = float(first)
    return firsts


def read_check(path: str) -> Dict[str, str]:
    """The folders checked (check.json: product_dir, orbit_dir), each "" where not given."""
    try:
        given = json.loads(_read_text(path) or "{}")
    except ValueError:
        given = {}
    given = given if isinstance(given, dict) else {}
    return {key: given[key] if isinstance(given.get(key), str) else "" for key in ("product_dir", "orbit_dir")}


def read_left_out(path: str) -> List[List[str]]:
    """The orbit files left out and why (orbits-left-out.tsv, with a header); [] without the file."""
    rows = []
    for line in _read_text(path).splitlines()[1:]:
        cells = line.split("\t")
        if len(cells) == 2 and cells[0]:
            rows.append([tsv_unescape(cell) for cell in cells])
    return rows


def _read_text(path: str) -> str:
    try:
        with open(path, encoding="utf-8", errors="replace") as stream:
            return stream.read()
    except FileNotFoundError:
        return ""


def load_archive(out_dir: str) -> Archive:
    """Reads every product's files, the table and the job log in `out_dir`.

    The products are those named by a row, summary, errors or report file,
    by the table or by the job log. A product's row (NAME.row.tsv, else its
    line of summary.tsv) gives its exit status, result and note: the result
    ok is checked, nothing compared is nothing compared, any other a
    failure. Without a row: failed when the job log gives a non-zero exit
    status or a signal, or when there is no readable summary; otherwise
    checked when the summary counts compared epochs, and nothing compared
    when it counts none. Raises OSError when the folder cannot be listed.
    """
    entries = sorted(os.listdir(out_dir))
    log = read_joblog(os.path.join(out_dir, JOBLOG_FILE))
    # A product run more than once (a resumed check) has the status of its last run.
    runs = {product_name(run.product_path): run for run in log}
    # Each product's own row is newer than the table gathered from it.
    rows = read_rows(os.path.join(out_dir, SUMMARY_FILE))
    for entry in entries:
        if entry.endswith(".row.tsv") and len(entry) > len(".row.tsv"):
            rows.update(read_rows(os.path.join(out_dir, entry)))
    names = set(runs) | set(rows)
    for entry in entries:
        for suffix in (".summary.json", ".errors.txt", ".report.txt"):
            if entry.endswith(suffix) and len(entry) > len(suffix):
                names.add(entry[:-len(suffix)])
    present = set(entries)
    plans = read_plan(os.path.join(out_dir, PLAN_FILE))
    firsts = read_first_epochs(os.path.join(out_dir, PLAN_STATE))

    products = []
    for name in sorted(names):
        product = Product(name)
        for suffix, label in PRODUCT_FILES:
            # A file left empty (a failed run's report, a summary or standard
            # error with nothing in it) is no news: no link to it.
            if name + suffix in present and os.path.getsize(os.path.join(out_dir, name + suffix)) > 0:
                product.files[label] = name + suffix
        run = runs.get(name)
        if run:
            product.exit_status, product.signal = run.exit_status, run.signal
            product.product_path = run.product_path
        product.first_error = first_error(_read_text(os.path.join(out_dir, name + ".errors.txt")))

        text = _read_text(os.path.join(out_dir, name + ".summary.json"))
        if text.strip():
            try:
                summary = json.loads(text)
                if not isinstance(summary, dict):
                    raise ValueError("not a JSON object")
                product.summary = summary
            except ValueError as error:
                product.summary_fault = "unreadable summary: %s" % error
        compared = product.number("epochs", "compared")
        row = rows.get(name)
        if row:
            product.result, product.note, product.orbit_names = row[3], row[-1], row[1]
            # A job ended on the way has no status in its row; the job log may give one.
            if re.fullmatch(r"[0-9]+", row[2]):
                product.exit_status, product.signal = int(row[2]), 0
            product.outcome = RESULT_OUTCOMES.get(product.result, FAILED)
        else:
            failed_run = run is not None and (run.exit_status not in (0, NOTHING_COMPARED) or run.signal != 0)
            if failed_run or product.summary is None or compared is None:
                product.outcome = FAILED
            else:
                product.outcome = CHECKED if compared > 0 else EMPTY
        if isinstance(product.figure("product_file"), str):
            product.product_path = product.figure("product_file")
        # An orbit joined from several days is a temporary file: its folder says nothing.
        if isinstance(product.figure("orbit_file"), str) and "+" not in product.orbit_names:
            product.orbit_path = product.figure("orbit_file")
        product.plan = plans.get(name, "")
        product.start_ttai = product.number("compared_ttai", "first")
        if product.start_ttai is None and name in firsts:
            product.start_ttai, product.start_described = firsts[name], True
        if product.start_ttai is None:
            product.start_ttai = day_ttai(name)
            product.start_from_name = product.start_ttai is not None
        products.append(product)

    archive = Archive(os.path.abspath(out_dir), products, has_joblog=bool(log))
    given = read_check(os.path.join(out_dir, CHECK_FILE))
    archive.product_dir, archive.orbit_dir = given["product_dir"], given["orbit_dir"]
    archive.product_paths = [line for line in _read_text(os.path.join(out_dir, PRODUCT_LIST)).splitlines() if line]
    archive.left_out = read_left_out(os.path.join(out_dir, LEFT_OUT_FILE))
    if log:
        archive.jobs_start = min(run.start for run in log)
        archive.jobs_end = max(run.start + run.runtime for run in log)
    return archive


# ---------------------------------------------------------------------------
# The page

# Style and script, inline so that the page needs nothing but itself and the
# images beside it.
STYLE = """
body { font-family: sans-serif; margin: 1.2em; color: #222; }
h1 { font-size: 1.4em; margin-bottom: 0.3em; }
h2 { font-size: 1.15em; margin-top: 1.4em; }
dl.facts { display: grid; grid-template-columns: max-content auto; gap: 0.15em 1em; margin: 0; }
dl.facts dt { font-weight: bold; }
dl.facts dd { margin: 0; font-family: monospace; overflow-wrap: anywhere; }
.counts span { display: inline-block; padding: 0.15em 0.6em; margin-right: 0.5em; border-radius: 0.3em; }
.count-checked { background: #e3f2e1; }
.count-empty { background: #fff3c4; }
.count-failed { background: #f9d6d5; }
table { border-collapse: collapse; font-size: 0.8em; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.45em; }
th { background: #eef1f5; cursor: pointer; user-select: none; position: sticky; top: 0; font-size: 0.9em; }
th[aria-sort="ascending"]::after { content: " \\25B2"; }
th[aria-sort="descending"]::after { content: " \\25BC"; }
td.num { text-align: right; font-family: monospace; white-space: nowrap; }
td.name, td.outcome, td.links { white-space: nowrap; }
td.name { font-family: monospace; }
tr.failed td { background: #f9d6d5; }
tr.empty td { background: #fff3c4; }
tr.failed td.outcome, tr.empty td.outcome { font-weight: bold; }
td.error { font-family: monospace; font-size: 0.9em; color: #8a1410; min-width: 16em; max-width: 30em; }
td.plan { font-size: 0.9em; min-width: 18em; max-width: 30em; }
/* Long paths break anywhere rather than run out of their cells. */
td.error, td.plan { overflow-wrap: anywhere; }
td.links a { margin-right: 0.4em; }
#trends { display: flex; flex-wrap: wrap; gap: 0.8em; }
figure { flex: 1 1 28em; max-width: 48em; margin: 0; }
figure img { width: 100%; border: 1px solid #ddd; }
figcaption { font-size: 0.85em; color: #555; }
p.note { font-size: 0.85em; color: #555; max-width: 60em; }
"""

# Sorts the table by a clicked heading: numbers as numbers, text as text,
# empty cells last in either direction; a second click reverses the order.
# Each cell's sort key is its data-sort attribute when it has one.
SCRIPT = """
(function () {
  var table = document.getElementById("products");
  var headings = table.tHead.rows[0].cells;
  function key(row, column) {
    var cell = row.cells[column];
    return cell.hasAttribute("data-sort") ? cell.getAttribute("data-sort") : cell.textContent.trim();
  }
  function sortBy(column, numeric, descending) {
    var body = table.tBodies[0];
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var x = key(a, column), y = key(b, column);
      if (x === "" || y === "") { return (x === "") - (y === ""); }
      var order = numeric ? parseFloat(x) - parseFloat(y) : x.localeCompare(y);
      return descending ? -order : order;
    });
    rows.forEach(function (row) { body.appendChild(row); });
  }
  Array.prototype.forEach.call(headings, function (heading, column) {
    heading.addEventListener("click", function () {
      var descending = heading.getAttribute("aria-sort") === "ascending";
      Array.prototype.forEach.call(headings, function (h) { h.removeAttribute("aria-sort"); });
      heading.setAttribute("aria-sort", descending ? "descending" : "ascending");
      sortBy(column, heading.getAttribute("data-type") === "number", descending);
    });
  });
})();
"""


@dataclass
class Column:
    heading: str
    title: str          # the heading's tooltip: what the column holds, with its unit
    numeric: bool


def _fmt(value: Optional[float], digits: int) -> str:
    return "" if value is None else "%.*f" % (digits, value)


def _count(value: Optional[float]) -> str:
    return "" if value is None else "%d" % value


def _cell(text: str, sort_key: Optional[str] = None, css: str = "", title: str = "") -> str:
    attributes = ""
    if css:
        attributes += ' class="%s"' % css
    if sort_key is not None:
        attributes += ' data-sort="%s"' % html.escape(sort_key)
    if title:
        attributes += ' title="%s"' % html.escape(title)
    return "<td%s>%s</td>" % (attributes, text)


def _number_cell(value: Optional[float], text: str) -> str:
    """A numeric cell: its text as shown, sorted by the full value (empty when there is none)."""
    return _cell(html.escape(text), "" if value is None else repr(value), "num")


def _estimate(product: Product, key: str):
    """The estimate's value and standard error, each None where the summary has none."""
    return product.number("estimates", key, "value"), product.number("estimates", key, "standard_error")


COLUMNS = [
    Column("product", "the product's name in the output folder (without .nc / .nc.gz)", False),
    Column("start (TAI)", "first compared epoch, TAI; where none was compared the product's first epoch (quelmar"
           " --describe), else in italics the start in the name", True),
    Column("outcome", "checked: epochs compared; nothing compared: every epoch skipped; failed: the run failed,"
           " ended on the way or was not run", False),
    Column("exit", "the run's exit status, from the table (or the job log)", True),
    Column("epochs", "the product's epochs", True),
    Column("compared", "epochs compared", True),
] + [Column("skipped: " + label, "epochs skipped, no row: %s" % label, True) for _, label in SKIP_REASONS] + [
    Column("warnings", "compared epochs with a latitude, longitude or altitude warning (all three added up)", True),
    Column("RMS (mm)", "RMS of the altitude difference, orbit minus product, mm", True),
    Column("radial bias (mm)", "radial bias estimate, mm", True),
    Column("± (mm)", "standard error of the radial bias, mm", True),
    Column("time-tag bias (µs)", "time-tag bias estimate, µs", True),
    Column("± (µs)", "standard error of the time-tag bias, µs", True),
    Column("note", "the table's note: a failed run's first error line, the first line of standard error of a run"
           " that compared nothing, and the check's remarks", False),
    Column("orbit plan", "why the check took this orbit (plan.tsv), or why none", False),
    Column("files", "the product's files in this folder", False),
]


def _row(product: Product) -> str:
    css = {CHECKED: "checked", EMPTY: "empty", FAILED: "failed"}[product.outcome]
    cells = [_cell(html.escape(product.name), css="name", title=product.product_path)]
    start = tai_text(product.start_ttai, not product.start_from_name)
    start_text = "<i>%s</i>" % html.escape(start) if product.start_from_name else html.escape(start)
    start_title = "the start in the product's name (UTC)" if product.start_from_name else (
        "the product's first epoch (quelmar --describe): none compared" if product.start_described else "")
    cells.append(_cell(start_text, "" if product.start_ttai is None else repr(product.start_ttai), "num",
                       start_title))
    cells.append(_cell(html.escape(product.outcome), css="outcome"))
    if product.exit_status is None:
        cells.append(_number_cell(None, ""))
    else:
        text = "%d" % product.exit_status
        if product.signal:
            text += " (signal %d)" % product.signal
        cells.append(_number_cell(product.exit_status, text))
    for keys in (("epochs", "product"), ("epochs", "compared")):
        value = product.number(*keys)
        cells.append(_number_cell(value, _count(value)))
    for reason, _ in SKIP_REASONS:
        value = product.number("epochs", "skipped", reason)
        cells.append(_number_cell(value, _count(value)))
    warnings = [product.number("warnings", kind) for kind in WARNING_KINDS]
    total = None if None in warnings else sum(warnings)
    cells.append(_cell(html.escape(_count(total)), "" if total is None else repr(total), "num",
                       "" if total is None else "latitude %d, longitude %d, altitude %d" % tuple(warnings)))
    rms = product.number("altitude_difference_mm", "rms") if product.outcome == CHECKED else None
    cells.append(_number_cell(rms, _fmt(rms, 3)))
    for key, digits in (("radial_bias_mm", 3), ("time_tag_bias_us", 1)):
        value, error = _estimate(product, key)
        cells.append(_number_cell(value, _fmt(value, digits)))
        cells.append(_number_cell(error, _fmt(error, digits)))
    if product.result:
        fault = product.note
        if product.outcome == FAILED and product.result != FAILED:
            fault = product.result + (": " + fault if fault else "")
    else:
        fault = product.first_error or product.summary_fault
        if product.outcome == FAILED and not fault:
            fault = "no summary" if product.exit_status in (None, 0, NOTHING_COMPARED) else ""
    cells.append(_cell(html.escape(fault), css="error"))
    cells.append(_cell(html.escape(product.plan), css="plan"))
    links = " ".join('<a href="%s">%s</a>' % (html.escape(urllib.parse.quote(file)), label)
                     for label, file in product.files.items())
    cells.append(_cell(links, css="links"))
    return '<tr class="%s" data-product="%s" data-outcome="%s">%s</tr>' % (
        css, html.escape(product.name), html.escape(product.outcome), "".join(cells))


def _time_text(unix: Optional[float]) -> str:
    if unix is None:
        return ""
    return datetime.datetime.fromtimestamp(unix, datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S UTC")


def figures_html(out_dir: str, plots) -> str:
    """The figures of the trend plots (file name, caption) that are in OUT_DIR, each linking to its
    picture, in their order; a note when none is."""
    e = html.escape
    present = set(os.listdir(out_dir))
    figures = "".join('<figure><a href="%s"><img src="%s" alt="%s"></a><figcaption>%s</figcaption></figure>' % (
        e(urllib.parse.quote(name)), e(urllib.parse.quote(name)), e(caption), e(caption))
        for name, caption in plots if name in present)
    return figures or '<p class="note">No trend plots in this folder (quelmar-plot --archive draws them).</p>'


def page_html(heading: str, folder: str, facts: str, counts: str, figures: str, section: str, note: str,
              heads: str, rows: str) -> str:
    """A page of an output folder: its `heading` (with the folder in the title), the facts (the <dt>/<dd>
    pairs), the counts, the trend figures, and the sortable table of `section` (its note above it, its
    heading cells and rows), every argument but `heading` and `folder` HTML already."""
    return """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>{heading}: {title}</title>
<style>{style}</style>
</head>
<body>
<h1>{heading}</h1>
<dl class="facts">{facts}</dl>
{counts}
<h2>Trends</h2>
<div id="trends">{figures}</div>
<h2>{section}</h2>
<p class="note">{note}</p>
<table id="products">
<thead><tr>{heads}</tr></thead>
<tbody>
{rows}
</tbody>
</table>
<script>{script}</script>
</body>
</html>
""".format(heading=html.escape(heading), title=html.escape(folder), style=STYLE, facts=facts, counts=counts,
           figures=figures, section=html.escape(section), note=note, heads=heads, rows=rows, script=SCRIPT)


def render_page(archive: Archive, now: datetime.datetime) -> str:
    """The page's HTML for `archive`, written at `now` (aware, any zone)."""
    e = html.escape
    facts = [
        ("output folder", archive.out_dir),
        ("product folders", archive.folder_text(archive.product_dir, "product_path")),
        ("orbit folders", archive.folder_text(archive.orbit_dir, "orbit_path")),
        ("quelmar version", ", ".join(archive.versions()) or "(no summary)"),
    ]
    if archive.has_joblog:
        facts.append(("checks ran", "%s to %s" % (_time_text(archive.jobs_start), _time_text(archive.jobs_end))))
    else:
        facts.append(("checks ran", "(no job log: run times not known)"))
    facts.append(("page written", now.astimezone(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S UTC")))
    starts = [p.start_ttai for p in archive.products
              if p.start_ttai is not None and not p.start_from_name and not p.start_described]
    if starts:
        facts.append(("products span", "%s to %s TAI (first compared epochs)" % (tai_text(min(starts)),
                                                                                 tai_text(max(starts)))))
    fact_html = "".join("<dt>%s</dt><dd>%s</dd>" % (e(k), e(v).replace("\n", "<br>")) for k, v in facts)
    if archive.left_out:
        shown = archive.left_out[:LEFT_OUT_SHOWN]
        text = "<br>".join("%s: %s" % (e(name), e(reason)) for name, reason in shown)
        if len(shown) < len(archive.left_out):
            text += "<br>... and %d more" % (len(archive.left_out) - len(shown))
        fact_html += '<dt>orbit files left out</dt><dd id="left-out"><a href="%s">%d</a> (no orbit quelmar ' \
            'reads):<br>%s</dd>' % (e(urllib.parse.quote(LEFT_OUT_FILE)), len(archive.left_out), text)

    counts = '<p class="counts" id="counts"><span>%d products</span>' % len(archive.products)
    counts += "".join('<span class="count-%s" data-outcome="%s">%s: <b>%d</b></span>' % (
        css, e(outcome), e(outcome), archive.count(outcome))
        for outcome, css in ((CHECKED, "checked"), (EMPTY, "empty"), (FAILED, "failed")))
    counts += "</p>"

    heads = "".join('<th data-type="%s" title="%s">%s</th>' % ("number" if c.numeric else "text", e(c.title),
                                                               e(c.heading)) for c in COLUMNS)
    rows = "\n".join(_row(p) for p in archive.products)

    figures = figures_html(archive.out_dir, TREND_PLOTS)

    return page_html("quelmar archive check", archive.out_dir, fact_html, counts, figures, "Products",
                     """Click a heading to sort by it; click again to reverse. Failed rows (failed, ended on
the way or not run) are red, rows where nothing was compared yellow. RMS is of the altitude difference, orbit minus product. Empty cells: no
figure (a failed run, nothing compared, or no estimate in the summary).""", heads, rows)


def write_page(archive: Archive, now: datetime.datetime) -> str:
    """Writes index.html into the archive's folder (through a temporary file, so a reader never sees
    half a page) and returns its path. Raises OSError when it cannot be written."""
    path = os.path.join(archive.out_dir, PAGE_NAME)
    part = path + ".part"
    with open(part, "w", encoding="utf-8") as stream:
        stream.write(render_page(archive, now))
    os.replace(part, path)
    return path


def main(argv: Optional[List[str]] = None) -> int:
    parser = argparse.ArgumentParser(
        prog=PROG,
        description="Writes OUT_DIR/index.html: one page over an archive check's output folder.")
    parser.add_argument("out_dir", metavar="OUT_DIR", help="the archive check's output folder")
    args = parser.parse_args(argv)
    from . import compare_page  # a comparison of two orbit folders has a page of its own
    try:
        now = datetime.datetime.now(datetime.timezone.utc)
        if compare_page.is_comparison_folder(args.out_dir):
            compare_page.write_page(compare_page.load_comparison(args.out_dir), now)
        else:
            write_page(load_archive(args.out_dir), now)
    except OSError as error:
        sys.stderr.write("%s: %s: %s\n" % (PROG, error.filename or args.out_dir, error.strerror or error))
        return 1
    return 0
