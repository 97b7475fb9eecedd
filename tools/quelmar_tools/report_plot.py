"""The picture of a quelmar report, as quelmar-plot draws it.

Reads the report that quelmar writes on standard output (from a file, or from
standard input when the file is "-" or not given) and writes one figure as
PNG, SVG or PDF, chosen by the output file's extension:

  * the altitude difference (orbit height minus product altitude, mm) against
    time, with its mean, its RMS and the 1 m warning limit marked;
  * the epochs quelmar skipped, by reason, along the same time axis;
  * the product's ground track coloured by the altitude difference;
  * a histogram of the altitude differences and a table of figures.

Parsing is kept apart from drawing: `parse_report` turns the report's lines
into a `Report`, `summarize` derives the figures drawn, and only `render`
needs matplotlib. Lines that are neither table rows nor one of quelmar's
warnings or success lines (for example error messages merged in with 2>&1)
are counted and otherwise ignored.

Exit statuses: 0 the image was written; 1 the report could not be read or
the image could not be written; 2 a usage error, such as an output name
whose extension is none of .png, .svg and .pdf.
"""

import datetime
import math
import re
import warnings
from dataclasses import dataclass, field
from typing import Dict, Iterable, Iterator, List, NamedTuple, Optional

import numpy as np

from .table import TAI_ORIGIN


PROG = "quelmar-plot"

# Millimetres per metre: report rows hold metres, the figure shows millimetres.
MM_PER_M = 1000.0

# quelmar warns when |orbit height - product altitude| exceeds this (m).
ALTITUDE_LIMIT_M = 1.0

# What quelmar prints in the ssha columns where the product has no ssha (m).
SSHA_FILL_M = 9999999999.0

# Rows print the altitude difference with 6 decimals of a metre: its step (mm).
ROW_RESOLUTION_MM = 1e-6 * MM_PER_M

# So each row is off by at most half a step. The RMS of the printed values then
# differs from the RMS of the exact ones by at most the same amount (the RMS is
# a scaled Euclidean norm, and the triangle inequality bounds the change).
ROW_ROUNDING_MM = 0.5 * ROW_RESOLUTION_MM

# The RMS line prints millimetres with 6 decimals: half a unit of its last digit (mm).
RMS_LINE_ROUNDING_MM = 0.5 * 1e-6

# Above this many compared epochs the points of the time series merge into a
# solid band (a 1 Hz day has 86400, a 20 Hz day 1728000); the plot then adds
# the running median and spread over RUNNING_BINS equal spans of time.
RUNNING_MIN_POINTS = 10000
RUNNING_BINS = 400

# The spread drawn around the running median: the 16th to 84th percentiles,
# which hold +-1 standard deviation of a normal distribution.
SPREAD_PERCENTILES = (16.0, 84.0)

# A difference that is only the rounding of the product's packed altitude to
# its step q is spread evenly over [-q/2, q/2]: its standard deviation is
# q / sqrt(12), 0.2887 of its range, where a normal spread of thousands of
# points has a range of 6 or more standard deviations (a ratio of 0.17 or
# less); and half of it lies in the middle half of the range. Both within
# these bounds, over at least PACKING_MIN_POINTS epochs, say the spread is
# the packing step.
PACKING_RATIO = (0.26, 0.31)
PACKING_MIDDLE_HALF = (0.45, 0.55)
PACKING_MIN_POINTS = 100

# Reasons for which quelmar skips an epoch (no row, not in the RMS), in the
# order the figure lists them, with their labels.
SKIP_REASONS = ("before", "after", "gap", "interpolation", "altitude_missing")
SKIP_LABELS = {
    "before": "before orbit start",
    "after": "after orbit end",
    "gap": "orbit gap",
    "interpolation": "interpolation failed",
    "altitude_missing": "altitude missing",
}
SKIP_COLOURS = {
    "before": "tab:blue",
    "after": "tab:purple",
    "gap": "tab:orange",
    "interpolation": "tab:red",
    "altitude_missing": "tab:brown",
}

# Warnings about an epoch that is still compared and reported.
FLAG_KINDS = ("latitude", "longitude", "altitude")

IMAGE_FORMATS = {".png": "png", ".svg": "svg", ".pdf": "pdf"}

# A number as printed by "%f" (glibc prints infinities and NaN in lower case).
_NUM = r"([-+]?(?:\d+\.\d*|\d+|inf|nan))"

# Every line quelmar writes on standard output except the table rows: the
# compiled pattern, the kind of line, and the reason or warning it stands for.
_MESSAGES = [
    (r"WARNING: netCDF file time is before first time on orbit file: ttai = " + _NUM, "skip", "before"),
    (r"WARNING: netCDF file time is after last time on orbit file: ttai = " + _NUM, "skip", "after"),
    (r"WARNING: Orbit gap at ttai = " + _NUM, "skip", "gap"),
    (r"WARNING: Error interpolating orbit at tai = " + _NUM, "skip", "interpolation"),
    (r"WARNING: Altitude missing on product at ttai = " + _NUM, "skip", "altitude_missing"),
    (r"WARNING: Latitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = "
     + _NUM, "flag", "latitude"),
    (r"WARNING: Longitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = "
     + _NUM, "flag", "longitude"),
    (r"WARNING: Altitude from interpolated orbit and on product different by more than 1 m at ttai = "
     + _NUM, "flag", "altitude"),
    # The orbit readers' success lines: pos_vek (src/orbit/readposvekfile.cpp), SP3, EOF, DORIS and OEM.
    (r"\*\*\* SUCCESS reading (?:pos-vek|SP3|EOF|DORIS|OEM) file\. (-?\d+) records", "records", None),
    (r"\*\*\* SUCCESS interpolating netCDF file\. RMS of orbit difference = " + _NUM + r" mm!", "rms", None),
]
_MESSAGES = [(re.compile(pattern), kind, what) for pattern, kind, what in _MESSAGES]

# A table row: "%6d" then ten "%f"-style numbers, separated by white space.
# The line that begins each pair of a comparison's report (quelmar --compare), which is no check's report.
COMPARISON_LINE = "*** Comparing "
_ROW = re.compile(r"\s*(\d+)" + (r"\s+" + _NUM) * 10 + r"\s*")


class Row(NamedTuple):
    """One table row of the report; angles in degrees, lengths in metres."""
    index: int             # epoch index in the product, from 0
    ttai: float            # product epoch, TAI seconds since 2000-01-01 00:00:00
    product_lat: float
    product_lon: float
    product_alt: float
    orbit_lat: float
    orbit_lon: float       # in [0, 360)
    orbit_height: float
    dalt: float            # orbit height minus product altitude
    ssha: float            # SSHA_FILL_M where the product has none
    ssha_corrected: float  # ssha + dalt, or SSHA_FILL_M


# Columns of a row, in Row's order.
ROW_COLUMNS = len(Row._fields)


class Rows:
    """The report's table rows, held as one float64 array of ROW_COLUMNS columns
    in Row's order (the epoch index exactly, as every index fits 2^53): no
    Python object per value, so that a 20 Hz day's 1.7 million rows take
    150 MB. Iterating or indexing gives Row tuples."""

    def __init__(self, table=None):
        self.table = np.empty((0, ROW_COLUMNS)) if table is None else table

    def __len__(self) -> int:
        return self.table.shape[0]

    def __bool__(self) -> bool:
        return len(self) > 0

    def _row(self, values) -> Row:
        return Row(int(values[0]), *(float(v) for v in values[1:]))

    def __getitem__(self, i: int) -> Row:
        return self._row(self.table[i])

    def __iter__(self) -> Iterator[Row]:
        return (self._row(values) for values in self.table)

    def column(self, name: str):
        """The values of one column (a Row field name), as a numpy array."""
        return self.table[:, Row._fields.index(name)]


class _RowTable:
    """Collects rows into a growing float64 array. Its unused room is
    allocated but not written, so it takes no memory until filled."""

    def __init__(self, capacity: int = 1 << 16):
        self.table = np.empty((capacity, ROW_COLUMNS))
        self.size = 0

    def extend(self, values) -> None:
        n = values.shape[0]
        if self.size + n > self.table.shape[0]:
            grown = np.empty((max(2 * self.table.shape[0], self.size + n), ROW_COLUMNS))
            grown[:self.size] = self.table[:self.size]
            self.table = grown
        self.table[self.size:self.size + n] = values
        self.size += n

    def rows(self) -> Rows:
        return Rows(self.table[:self.size].copy() if self.size < self.table.shape[0] // 2 else self.table[:self.size])


@dataclass
class Report:
    """What one report says. Times are ttai values (TAI seconds since 2000-01-01)."""
    rows: Rows = field(default_factory=Rows)
    # Skipped epochs per reason of SKIP_REASONS (every reason present).
    skipped: Dict[str, List[float]] = field(default_factory=lambda: {r: [] for r in SKIP_REASONS})
    # Compared epochs with a latitude, longitude or altitude warning, per kind of FLAG_KINDS.
    flagged: Dict[str, List[float]] = field(default_factory=lambda: {k: [] for k in FLAG_KINDS})
    orbit_records: Optional[int] = None  # from the orbit reader's success line
    reported_rms_mm: Optional[float] = None  # from the last RMS line
    rms_lines: int = 0        # more than one means several reports were joined
    ignored_lines: int = 0    # non-blank lines that are no part of a report
    comparisons: int = 0      # of them, the lines that begin a comparison's pair (quelmar --compare)

    def skipped_count(self) -> int:
        return sum(len(v) for v in self.skipped.values())

    def recognised(self) -> bool:
        """True when at least one line was a row, a warning or a success line."""
        return bool(self.rows or self.skipped_count() or any(self.flagged.values())
                    or self.orbit_records is not None or self.rms_lines)


# Rows parsed by numpy at a time: some 16 MB of text.
ROW_BATCH = 100000


def _parse_row_batch(texts: List[str], table: _RowTable, report: "Report") -> None:
    """Parses lines that look like rows (see parse_report) with numpy's own
    text parser (loadtxt, in C), all at once; when they do not all hold ROW_COLUMNS numbers
    (a damaged report), each is read on its own as a row or an ignored line."""
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            values = np.loadtxt(texts, dtype=np.float64, ndmin=2)
    except ValueError:  # a line of another number of fields, or a word that is no number
        values = None
    if values is not None and values.shape == (len(texts), ROW_COLUMNS):
        index = values[:, 0]
        if np.all((index >= 0) & (index == np.floor(index))):
            table.extend(values)
            return
    for text in texts:
        match = _ROW.fullmatch(text)
        if match:
            table.extend(np.array([[float(v) for v in match.groups()]]))
        else:
            report.ignored_lines += 1


def parse_report(lines: Iterable[str]) -> Report:
    """Reads a quelmar report given as lines of text (with or without line ends).

    Returns the rows in report order, the skipped and warned epochs by reason,
    the record count and RMS (mm) of the success lines, and the number of
    non-blank lines that were none of these. Never fails on odd input.

    The lines are read one at a time, never held all at once. A line that
    begins with a digit and holds ten decimal points (a row's ten "%f"
    numbers; an orbit file's line holds four) is taken as a row and parsed
    with the others of its batch by numpy; every other line (a row with an
    inf or nan among them too) goes through the patterns.
    """
    report = Report()
    table = _RowTable()
    batch: List[str] = []
    for line in lines:
        text = line.strip()
        if not text:
            continue
        if text[0].isdigit() and text.count(".") == ROW_COLUMNS - 1:
            batch.append(text)
            if len(batch) >= ROW_BATCH:
                _parse_row_batch(batch, table, report)
                batch = []
            continue
        match = _ROW.fullmatch(text)
        if match:
            table.extend(np.array([[float(v) for v in match.groups()]]))
            continue
        for pattern, kind, what in _MESSAGES:
            match = pattern.fullmatch(text)
            if not match:
                continue
            if kind == "skip":
                report.skipped[what].append(float(match.group(1)))
            elif kind == "flag":
                report.flagged[what].append(float(match.group(1)))
            elif kind == "records":
                report.orbit_records = int(match.group(1))
            else:
                report.reported_rms_mm = float(match.group(1))
                report.rms_lines += 1
            break
        else:
            report.ignored_lines += 1
            if text.startswith(COMPARISON_LINE):
                report.comparisons += 1
    if batch:
        _parse_row_batch(batch, table, report)
    report.rows = table.rows()
    return report


@dataclass
class Summary:
    """Figures derived from a report's rows; differences in mm, times in ttai seconds."""
    compared: int
    rms_mm: float     # 0 when nothing was compared, as quelmar prints it
    mean_mm: float    # NaN when nothing was compared
    std_mm: float     # population standard deviation about the mean; NaN when empty
    min_mm: float
    min_ttai: float
    max_mm: float
    max_ttai: float
    beyond_limit: int  # rows with |difference| above ALTITUDE_LIMIT_M
    ssha_fills: int    # rows whose ssha is SSHA_FILL_M


def summarize(report: Report) -> Summary:
    """Derives the altitude-difference figures from the report's rows."""
    d = report.rows.column("dalt")
    n = len(d)
    if n == 0:
        nan = float("nan")
        return Summary(0, 0.0, nan, nan, nan, nan, nan, nan, 0, 0)
    # The sum of squares in metres, in row order (a cumulative sum adds one
    # value after the other, as a loop does), then the root and the change
    # to millimetres: the same steps in the same order as quelmar's own RMS.
    sum_sq = float(np.cumsum(d * d)[-1])
    rms_mm = math.sqrt(sum_sq / n) * MM_PER_M
    mean_m = math.fsum(d) / n
    # Two passes (deviations from the mean) rather than mean of squares minus
    # square of mean, which cancels badly when the bias dominates the spread.
    deviation = d - mean_m
    std_m = math.sqrt(math.fsum(deviation * deviation) / n)
    # The first of equal extremes, as quelmar's summary takes it.
    i_min = int(np.argmin(d))
    i_max = int(np.argmax(d))
    ttai = report.rows.column("ttai")
    return Summary(
        compared=n,
        rms_mm=rms_mm,
        mean_mm=mean_m * MM_PER_M,
        std_mm=std_m * MM_PER_M,
        min_mm=float(d[i_min]) * MM_PER_M,
        min_ttai=float(ttai[i_min]),
        max_mm=float(d[i_max]) * MM_PER_M,
        max_ttai=float(ttai[i_max]),
        beyond_limit=int(np.count_nonzero(np.abs(d) > ALTITUDE_LIMIT_M)),
        ssha_fills=int(np.count_nonzero(report.rows.column("ssha") == SSHA_FILL_M)),
    )


def rms_agrees(report: Report, summary: Summary) -> Optional[bool]:
    """Whether the RMS derived from the rows matches the report's RMS line.

    The rows are rounded to a micrometre and the line to a nanometre, so the two
    may differ by up to the sum of both roundings and still agree. Returns None
    when the report has no RMS line (a truncated report).
    """
    if report.reported_rms_mm is None:
        return None
    tolerance = ROW_ROUNDING_MM + RMS_LINE_ROUNDING_MM
    # A tiny relative allowance for the floating-point error of the sums.
    tolerance += 1e-12 * max(1.0, abs(report.reported_rms_mm))
    return abs(summary.rms_mm - report.reported_rms_mm) <= tolerance


def packing_step_mm(report: Report, summary: Summary) -> Optional[float]:
    """The packing step (mm) the spread of the differences amounts to, or None.

    The differences are compared with an even spread over one step (see
    PACKING_RATIO): the step is then their range, rounded to two significant
    digits (0.1 mm packing gives 0.1). None when the rows are too few, have no
    spread, or spread otherwise.
    """
    if summary.compared < PACKING_MIN_POINTS or not math.isfinite(summary.std_mm):
        return None
    spread = summary.max_mm - summary.min_mm
    if not (spread > 0.0 and math.isfinite(spread)):
        return None
    if not PACKING_RATIO[0] <= summary.std_mm / spread <= PACKING_RATIO[1]:
        return None
    middle = 0.5 * (summary.max_mm + summary.min_mm)
    inside = int(np.count_nonzero(np.abs(report.rows.column("dalt") * MM_PER_M - middle) < 0.25 * spread))
    if not PACKING_MIDDLE_HALF[0] <= inside / summary.compared <= PACKING_MIDDLE_HALF[1]:
        return None
    return float("%.2g" % spread)


def reference_lines(low: float, high: float, rms: float, limit: float):
    """The horizontal reference lines of a plot whose data lie in [low, high] (mm).

    The lines are zero, +RMS and -RMS (around zero: the RMS includes the
    bias), and the +-limit; each is (name, value, shown). A line is shown
    when bringing it into view at most triples the data's span (see _view);
    a line not shown gets a legend note instead. Returns the axis range and
    the lines.
    """
    lines = [("zero", 0.0), ("+RMS", rms), ("−RMS", -rms)]
    if limit is not None:
        lines += [("+1 m warning limit", limit), ("−1 m warning limit", -limit)]
    view_low, view_high, shown = _view(low, high, [value for _, value in lines])
    return view_low, view_high, [(name, value, value in shown) for name, value in lines]


def off_scale_notes(lines, view_low: float, rms: float) -> List[str]:
    """The legend notes of the reference lines (from reference_lines) that lie off scale.

    A pair of lines both off scale gets one note ("±RMS 2.828 mm: off scale");
    one line of a pair, or the zero line, gets its own, which says on which
    side it lies ("+RMS +1500.000 mm: off scale, above").
    """
    hidden = {name: value for name, value, shown in lines if not shown}

    def side(value):
        return "below" if value < view_low else "above"

    notes = []
    if "zero" in hidden:
        notes.append("zero: off scale, %s" % side(0.0))
    if "+RMS" in hidden and "−RMS" in hidden:
        notes.append("±RMS %.3f mm: off scale" % rms)
    else:
        notes += ["%s %+.3f mm: off scale, %s" % (name, hidden[name], side(hidden[name]))
                  for name in ("+RMS", "−RMS") if name in hidden]
    if "+1 m warning limit" in hidden and "−1 m warning limit" in hidden:
        notes.append("±1 m warning limit: off scale")
    else:
        notes += ["%s: off scale, %s" % (name, side(hidden[name]))
                  for name in ("+1 m warning limit", "−1 m warning limit") if name in hidden]
    return notes


def running_median(t, d, np, bins: int = RUNNING_BINS):
    """The running median and spread of d (mm) against t, over `bins` equal spans of t.

    Returns the centres of the spans that hold points, and the median and the
    SPREAD_PERCENTILES of each; spans without points are left out, so that a
    hole in the data stays a hole (NaN between separated runs).
    """
    ok = np.isfinite(t) & np.isfinite(d)
    t, d = t[ok], d[ok]
    if t.size == 0:
        empty = np.array([])
        return empty, empty, empty, empty
    edges = np.linspace(float(t.min()), float(t.max()), bins + 1)
    index = np.clip(np.searchsorted(edges, t, side="right") - 1, 0, bins - 1)
    order = np.argsort(index, kind="stable")
    index, d = index[order], d[order]
    starts = np.flatnonzero(np.r_[True, index[1:] != index[:-1]])
    ends = np.r_[starts[1:], index.size]
    centre, median, low, high = [], [], [], []
    previous = None
    for start, end in zip(starts, ends):
        k = int(index[start])
        if previous is not None and k != previous + 1:
            # A span without points between: break the line there.
            centre.append(float("nan")); median.append(float("nan"))
            low.append(float("nan")); high.append(float("nan"))
        values = d[start:end]
        centre.append(0.5 * (edges[k] + edges[k + 1]))
        median.append(float(np.median(values)))
        p_low, p_high = np.percentile(values, SPREAD_PERCENTILES)
        low.append(float(p_low)); high.append(float(p_high))
        previous = k
    return np.array(centre), np.array(median), np.array(low), np.array(high)


def _plain_mm(axis) -> None:
    """Tick labels in plain mm: no offset ("+1.5e3") and no powers of ten."""
    formatter = axis.get_major_formatter()
    if hasattr(formatter, "set_useOffset"):
        formatter.set_useOffset(False)
        formatter.set_scientific(False)


def tai_date(ttai: float) -> str:
    """The TAI calendar date and time of a ttai value, to the millisecond.

    A value beyond the calendar (years 1 to 9999) gives "no calendar date".
    """
    try:
        when = TAI_ORIGIN + datetime.timedelta(seconds=ttai)
    except OverflowError:
        return "no calendar date"
    text = when.strftime("%Y-%m-%d %H:%M:%S")
    millis = when.microsecond // 1000
    return text + (".%03d" % millis if millis else "")


def _time_axis(report: Report):
    """The time origin (first ttai seen), the unit in seconds and its name."""
    times = np.concatenate([report.rows.column("ttai")] +
                           [np.array(values, dtype=float) for values in
                            list(report.skipped.values()) + list(report.flagged.values())])
    times = times[np.isfinite(times)]
    if not times.size:
        return 0.0, 3600.0, "h"
    first = float(times.min())
    span = float(times.max()) - first
    if span >= 2 * 3600.0:
        return first, 3600.0, "h"
    if span >= 120.0:
        return first, 60.0, "min"
    return first, 1.0, "s"


def _figures_text(report: Report, summary: Summary, t0: float, unit_s: float, unit: str) -> str:
    """The table of figures shown beside the histogram."""
    lines = ["compared epochs   %d" % summary.compared]
    if summary.compared:
        lines += [
            "mean              %+.3f mm" % summary.mean_mm,
            "std deviation     %.3f mm" % summary.std_mm,
            "RMS (rows)        %.3f mm" % summary.rms_mm,
        ]
    if report.reported_rms_mm is None:
        lines.append("RMS (report)      missing")
    else:
        lines.append("RMS (report)      %.6f mm" % report.reported_rms_mm)
    if summary.compared:
        lines += [
            "minimum           %+.3f mm" % summary.min_mm,
            "  at %+.3f %s" % ((summary.min_ttai - t0) / unit_s, unit),
            "maximum           %+.3f mm" % summary.max_mm,
            "  at %+.3f %s" % ((summary.max_ttai - t0) / unit_s, unit),
            "beyond ±1 m       %d" % summary.beyond_limit,
            "ssha missing      %d" % summary.ssha_fills,
        ]
    lines.append("")
    lines.append("warnings on compared epochs")
    for kind in FLAG_KINDS:
        lines.append("  %-15s %d" % (kind, len(report.flagged[kind])))
    lines.append("")
    lines.append("skipped epochs    %d" % report.skipped_count())
    for reason in SKIP_REASONS:
        lines.append("  %-21s %d" % (SKIP_LABELS[reason], len(report.skipped[reason])))
    if report.orbit_records is not None:
        lines.append("")
        lines.append("orbit records     %d" % report.orbit_records)
    return "\n".join(lines)


def _notes(report: Report, summary: Summary):
    """Remarks about the report itself: missing, disagreeing or joined RMS lines, stray lines.

    Returns the remarks and whether any of them casts doubt on the figures.
    """
    notes = []
    agrees = rms_agrees(report, summary)
    if agrees is None:
        notes.append("the report has no RMS line: it may be truncated")
    elif not agrees:
        notes.append("the report's RMS line (%.6f mm) disagrees with its rows (%.6f mm)"
                     % (report.reported_rms_mm, summary.rms_mm))
    if report.rms_lines > 1:
        notes.append("%d reports joined into one input: figures are over all of their rows"
                     % report.rms_lines)
    alarming = bool(notes)
    step = packing_step_mm(report, summary)
    if step is not None:
        notes.append("the spread (%+.3f to %+.3f mm about the mean, standard deviation %.3f mm) is that of "
                     "the product's altitude packing step of about %g mm: the differences show the packing, "
                     "not the orbit" % (summary.min_mm - summary.mean_mm, summary.max_mm - summary.mean_mm,
                                        summary.std_mm, step))
    if report.ignored_lines:
        notes.append("%d line(s) that belong to no report were ignored" % report.ignored_lines)
    return notes, alarming


def _draw_skipped(ax, report: Report, t0: float, unit_s: float):
    """Draws the skipped epochs on a strip of five lanes, one per reason."""
    for lane, reason in enumerate(SKIP_REASONS):
        times = [(t - t0) / unit_s for t in report.skipped[reason]]
        if times:
            ax.plot(times, [lane] * len(times), linestyle="none", marker="|", markersize=9,
                    color=SKIP_COLOURS[reason], rasterized=len(times) > 5000)
    ax.set_yticks(range(len(SKIP_REASONS)))
    ax.set_yticklabels(["%s (%d)" % (SKIP_LABELS[r], len(report.skipped[r])) for r in SKIP_REASONS],
                       fontsize=8)
    for label, reason in zip(ax.get_yticklabels(), SKIP_REASONS):
        label.set_color(SKIP_COLOURS[reason] if report.skipped[reason] else "0.5")
    ax.set_ylim(len(SKIP_REASONS) - 0.5, -0.5)
    ax.grid(axis="x", alpha=0.3)
    title = "Skipped epochs (no row, not in the RMS): %d" % report.skipped_count()
    if not report.skipped_count():
        title += " — none"
    ax.set_title(title, fontsize=9, loc="left")


def _view(low: float, high: float, marks):
    """The axis range for data in [low, high] (mm) and the reference marks drawn in it.

    A mark (zero, the RMS, the 1 m limit) is brought into view when that at most
    triples the data's span; a farther one would flatten the data into a line,
    and is left out (the legend then says it is off scale). Returns the range,
    padded by 5 %, and the set of marks inside it.
    """
    span = high - low if high > low else max(1.0, abs(high))
    reach_low, reach_high = low - span, high + span
    shown = {m for m in marks if reach_low <= m <= reach_high}
    low, high = min([low, *shown]), max([high, *shown])
    pad = 0.05 * (high - low) if high > low else 1.0
    return low - pad, high + pad, shown


# Most points drawn one by one in the time series and the ground track.
MAX_DRAWN_POINTS = 200000


def _drawn_points(n: int) -> slice:
    """Every point of `n`, or an even stride of them when they are more than
    MAX_DRAWN_POINTS."""
    return slice(None, None, max(1, -(-n // MAX_DRAWN_POINTS)))


def _draw_time_series(ax, report: Report, summary: Summary, t0: float, unit_s: float, np, Line2D):
    """Draws the altitude difference against time with mean, +-RMS and the 1 m limit.

    Too many points to see one by one are drawn faintly under their running
    median and spread. Reference lines off scale are named in the legend.
    """
    t = (report.rows.column("ttai") - t0) / unit_s
    d_mm = report.rows.column("dalt") * MM_PER_M
    n = len(d_mm)
    dense = n > 5000
    running = n > RUNNING_MIN_POINTS
    size = 4 if n <= 2000 else 2 if n <= 20000 else 1
    limit_mm = ALTITUDE_LIMIT_M * MM_PER_M
    rms, mean = summary.rms_mm, summary.mean_mm
    finite = d_mm[np.isfinite(d_mm)]
    low, high = (float(finite.min()), float(finite.max())) if finite.size else (0.0, 0.0)
    low, high, lines = reference_lines(low, high, rms, limit_mm)

    beyond = np.abs(d_mm) > limit_mm
    # A band of millions of faint points looks as one of a fraction of them
    # does, at a fraction of the drawing's time and memory; the counts, the
    # running median and the spread take every point.
    drawn = _drawn_points(n)
    ax.plot(t[drawn][~beyond[drawn]], d_mm[drawn][~beyond[drawn]], linestyle="none", marker=".", markersize=size,
            color="0.75" if running else "tab:blue", rasterized=dense,
            label="compared epoch (%d)" % int((~beyond).sum()))
    if beyond.any():
        ax.plot(t[drawn][beyond[drawn]], d_mm[drawn][beyond[drawn]], linestyle="none", marker=".", markersize=size + 2,
                color="#f0a0a0" if running else "tab:red", rasterized=dense,
                label="beyond ±1 m (%d)" % int(beyond.sum()))
    if running:
        centre, median, p_low, p_high = running_median(t, d_mm, np)
        ax.fill_between(centre, p_low, p_high, color="tab:blue", alpha=0.5, linewidth=0,
                        label="spread, %g–%g %% of each of %d spans" % (SPREAD_PERCENTILES + (RUNNING_BINS,)))
        ax.plot(centre, median, color="navy", linewidth=1.0, label="running median")
    ax.axhline(mean, color="tab:orange", linewidth=1.5, label="mean %+.3f mm" % mean)
    styles = {
        "zero": dict(color="0.6", linewidth=0.8),
        "+RMS": dict(color="tab:green", linestyle="--", linewidth=1.2),
        "−RMS": dict(color="tab:green", linestyle="--", linewidth=1.2),
        "+1 m warning limit": dict(color="tab:red", linestyle=":", linewidth=1.5),
        "−1 m warning limit": dict(color="tab:red", linestyle=":", linewidth=1.5),
    }
    pairs = {name: [other for other, _, _ in lines if other != name and other[1:] == name[1:]] for name, _, _ in lines}
    labelled = set()
    for name, value, shown in lines:
        if not shown:
            continue
        label = None
        partner = pairs[name]
        if partner and any(shown for other, _, shown in lines if other == partner[0]):
            # Both lines of the pair are drawn: one legend entry for the two.
            if name[1:] not in labelled:
                label = ("±RMS %.3f mm" % rms) if "RMS" in name else "±" + name[1:]
                labelled.add(name[1:])
        elif name != "zero":
            label = "%s %+.3f mm" % (name, value) if "RMS" in name else name
        ax.axhline(value, label=label, **styles[name])
    if finite.size:
        for note in off_scale_notes(lines, low, rms):
            ax.add_line(Line2D([], [], linestyle="none", label=note))
    # Headroom above the data for the legend, so that it hides no point.
    ax.set_ylim(low, high + 0.35 * (high - low))
    _plain_mm(ax.yaxis)
    ax.set_ylabel("orbit − product altitude (mm)")
    ax.grid(alpha=0.3)
    ax.legend(loc="upper right", fontsize=8, ncol=4, framealpha=0.9, handlelength=1.5)
    ax.set_title("Altitude difference per compared epoch", fontsize=10, loc="left")


def _draw_track(fig, ax, cax, report: Report, summary: Summary, np, colors):
    """Draws the product's ground track coloured by the altitude difference."""
    lon = report.rows.column("product_lon")
    lat = report.rows.column("product_lat")
    d_mm = report.rows.column("dalt") * MM_PER_M
    # Colours centre on the mean, so that a bias does not drown the pattern
    # around it, and saturate at the 99th percentile of the deviation from it,
    # so that a few outliers do not wash out the rest (the colour bar's arrows
    # show where values lie beyond).
    mean = summary.mean_mm if math.isfinite(summary.mean_mm) else 0.0
    deviation = np.abs(d_mm[np.isfinite(d_mm)] - mean)
    half = float(np.percentile(deviation, 99)) if deviation.size else 0.0
    half = half if half > 0.0 else 1.0
    norm = colors.Normalize(vmin=mean - half, vmax=mean + half)
    n = len(d_mm)
    drawn = _drawn_points(n)
    points = ax.scatter(lon[drawn], lat[drawn], c=d_mm[drawn], cmap="RdBu_r", norm=norm, s=12 if n <= 2000 else 3,
                        linewidths=0, rasterized=n > 5000)
    extend = "both" if deviation.size and float(deviation.max()) > half else "neither"
    bar = fig.colorbar(points, cax=cax, extend=extend)
    bar.set_label("orbit − product altitude (mm), white at the mean", fontsize=8)
    _plain_mm(bar.ax.yaxis)
    bar.ax.tick_params(labelsize=8)

    # Longitudes as the product gives them: 0..360 if any lies above 180.
    lon_ok, lat_ok = lon[np.isfinite(lon)], lat[np.isfinite(lat)]
    west, east = (0.0, 360.0) if lon_ok.size and lon_ok.max() > 180.0 else (-180.0, 180.0)
    if lon_ok.size and lat_ok.size and (np.ptp(lon_ok) <= 90.0 and np.ptp(lat_ok) <= 45.0):
        margin_lon = max(0.5, 0.05 * float(np.ptp(lon_ok)))
        margin_lat = max(0.5, 0.05 * float(np.ptp(lat_ok)))
        ax.set_xlim(max(west, lon_ok.min() - margin_lon), min(east, lon_ok.max() + margin_lon))
        ax.set_ylim(max(-90.0, lat_ok.min() - margin_lat), min(90.0, lat_ok.max() + margin_lat))
    else:
        ax.set_xlim(west, east)
        ax.set_ylim(-90.0, 90.0)
        ax.set_xticks(np.linspace(west, east, 7))
        ax.set_yticks(np.linspace(-90.0, 90.0, 7))
    ax.set_xlabel("product longitude (deg)")
    ax.set_ylabel("product latitude (deg)")
    ax.grid(alpha=0.3)
    ax.set_title("Ground track, coloured by the difference", fontsize=10, loc="left")


def _draw_histogram(ax, report: Report, summary: Summary, np, ticker):
    """Draws the histogram of the altitude differences with mean and RMS."""
    d_mm = report.rows.column("dalt") * MM_PER_M
    finite = d_mm[np.isfinite(d_mm)]
    bins = int(min(100, max(10, math.sqrt(max(finite.size, 1)))))
    rms, mean = summary.rms_mm, summary.mean_mm
    outside = 0
    shown = set()
    if finite.size:
        low, high = float(finite.min()), float(finite.max())
        # A few far outliers would squeeze the bulk into one bar: when the full
        # range is much wider than the central 99 %, show that and count the rest.
        core_low, core_high = (float(v) for v in np.percentile(finite, [0.5, 99.5]))
        if high - low > 3.0 * (core_high - core_low) > 0.0:
            margin = 0.1 * (core_high - core_low)
            low, high = core_low - margin, core_high + margin
            outside = int(((finite < low) | (finite > high)).sum())
        # The rows hold whole micrometres: bins a whole number of them wide,
        # centred on them, so that no bin catches one value more than its
        # neighbours (which would draw false spikes).
        width = max(1, math.ceil((high - low) / bins / ROW_RESOLUTION_MM)) * ROW_RESOLUTION_MM
        first = (math.floor(low / ROW_RESOLUTION_MM + 0.5) - 0.5) * ROW_RESOLUTION_MM
        edges = first + width * np.arange(int((high - first) / width) + 2)
        ax.hist(finite, bins=edges, color="tab:blue", alpha=0.75)
        view_low, view_high, lines = reference_lines(low, high, rms, None)
        ax.set_xlim(view_low, view_high)
        _plain_mm(ax.xaxis)
    else:
        view_low, lines = 0.0, []
    ax.axvline(mean, color="tab:orange", linewidth=1.5, label="mean")
    both = all(shown for name, _, shown in lines if "RMS" in name)
    for name, value, shown in lines:
        if not shown:
            continue
        if name == "zero":
            ax.axvline(0.0, color="0.6", linewidth=0.8)
        else:
            label = ("±RMS" if name == "+RMS" else None) if both else name
            ax.axvline(value, color="tab:green", linestyle="--", linewidth=1.2, label=label)
    for note in off_scale_notes(lines, view_low, rms):
        ax.plot([], [], linestyle="none", label=note)
    if outside:
        ax.plot([], [], linestyle="none", label="%d epoch(s) off this scale" % outside)
    ax.set_xlabel("orbit − product altitude (mm)")
    ax.set_ylabel("epochs")
    ax.yaxis.set_major_locator(ticker.MaxNLocator(integer=True))
    ax.legend(fontsize=8, loc="best")
    ax.grid(alpha=0.3)
    ax.set_title("Distribution of the difference", fontsize=10, loc="left")


def significant(x: float, digits: int = 3) -> str:
    """`x` in plain decimals with at least `digits` significant figures
    (0.0000552, -0.000872, 2.83, 1500), so that a small nonzero figure never
    prints as 0.000; zero and figures that are not finite as "%g" prints them."""
    if x == 0.0 or not math.isfinite(x):
        return "%g" % x
    decimals = max(0, digits - 1 - math.floor(math.log10(abs(x))))
    return "%.*f" % (decimals, x)


def render(report: Report, output: str, image_format: str, title: str) -> None:
    """Draws the report's figure and writes it to `output` in `image_format`.

    Raises OSError when the file cannot be written.
    """
    import logging
    # Cache and font notices from the plotting library are no news to the user.
    logging.getLogger("matplotlib").setLevel(logging.ERROR)
    import matplotlib
    matplotlib.use("Agg")
    import numpy as np
    from matplotlib import colors, ticker
    from matplotlib.figure import Figure
    from matplotlib.lines import Line2D

    summary = summarize(report)
    t0, unit_s, unit = _time_axis(report)
    style = {
        "svg.fonttype": "none",        # text stays text: searchable, and small files
        "svg.hashsalt": PROG,          # the same SVG for the same report
        "pdf.fonttype": 42,            # TrueType fonts: text can be copied from the PDF
        "font.size": 9,
    }
    with matplotlib.rc_context(style):
        fig = Figure(figsize=(15, 9.5), layout="constrained")
        if report.rows:
            headline = "%d epochs compared, %d skipped — mean %s mm, RMS %s mm" % (
                summary.compared, report.skipped_count(), significant(summary.mean_mm), significant(summary.rms_mm))
        else:
            headline = "No epochs were compared: the report has no table rows"
        fig.suptitle("%s\n%s" % (title, headline), fontsize=12)

        time_label = "time since the first epoch, %s TAI (ttai = %.3f s) [%s]" % (tai_date(t0), t0, unit)
        notes, alarming = _notes(report, summary) if report.rows else ([], False)
        figures = _figures_text(report, summary, t0, unit_s, unit)
        if report.rows:
            grid = fig.add_gridspec(3, 1, height_ratios=[3.0, 1.2, 3.4])
            ax_d = fig.add_subplot(grid[0])
            ax_s = fig.add_subplot(grid[1], sharex=ax_d)
            bottom = grid[2].subgridspec(1, 4, width_ratios=[1.4, 0.04, 1.0, 0.62])
            _draw_time_series(ax_d, report, summary, t0, unit_s, np, Line2D)
            ax_d.tick_params(labelbottom=False)
            _draw_skipped(ax_s, report, t0, unit_s)
            ax_s.set_xlabel(time_label)
            _draw_track(fig, fig.add_subplot(bottom[0]), fig.add_subplot(bottom[1]), report, summary, np, colors)
            _draw_histogram(fig.add_subplot(bottom[2]), report, summary, np, ticker)
            ax_t = fig.add_subplot(bottom[3])
            ax_t.axis("off")
            ax_t.text(0.0, 1.0, figures, va="top", ha="left", family="monospace", fontsize=8,
                      transform=ax_t.transAxes)
        else:
            grid = fig.add_gridspec(2, 1, height_ratios=[3.0, 1.2])
            ax_m = fig.add_subplot(grid[0])
            ax_m.axis("off")
            if report.recognised():
                message = "No epochs were compared: this report has no table rows to plot."
            else:
                message = "This input holds no quelmar report: no table row, warning or success line."
            ax_m.text(0.5, 0.8, message, ha="center", va="center", fontsize=16, transform=ax_m.transAxes)
            ax_m.text(0.5, 0.65, figures, ha="center", va="top", multialignment="left",
                      family="monospace", fontsize=10, transform=ax_m.transAxes)
            if report.skipped_count():
                ax_s = fig.add_subplot(grid[1])
                _draw_skipped(ax_s, report, t0, unit_s)
                ax_s.set_xlabel(time_label)

        footer = ("Difference = orbit height interpolated by quelmar − product altitude (1 mm = 0.001 m). "
                  "Skipped epochs have no table row and do not count in the mean or RMS. TAI = International Atomic Time.")
        if notes:
            footer += "\nNote: " + "; ".join(notes) + "."
        # As the figure's x label, the footer gets its own room in the layout.
        fig.supxlabel(footer, x=0.005, ha="left", fontsize=7.5, color="tab:red" if alarming else "0.3")

        metadata = {"png": None, "svg": {"Date": None}, "pdf": {"CreationDate": None}}[image_format]
        fig.savefig(output, format=image_format, dpi=100, metadata=metadata)

