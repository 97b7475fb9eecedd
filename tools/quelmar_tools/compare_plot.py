"""The picture of a comparison of position sources (`quelmar --compare ... -diffs FILE`): one pair's
radial, along-track and cross-track differences against time, the radial difference against the
argument of latitude with its fitted bias and once- and twice-per-revolution terms, and a histogram.

The epochs come from the comparison's -diffs file. The fitted terms come from the comparison's
summary (`--summary FILE`) when it is given and holds the pair's signatures; else they are fitted
here by least squares to the file's radial difference and argument of latitude (`fit_radial`).
"""

import json
import math
from typing import Dict, List, NamedTuple, Optional, Tuple

from .compare_days import (DAYS_AXIS_LABEL, ERROR_BAR_STANDARD_ERRORS, DayFit, beyond_text, days_of, draw_days,
    fitted)
from .diffs_plot import MAX_POINTS, draw_series, is_diffs_file, time_unit
from .report_plot import MM_PER_M, PROG, significant, tai_date

# What tells a comparison's -diffs file from a check's: its dimension of pairs and its status variable.
PAIR_DIMENSION = "pair"
STATUS_VARIABLE = "comparison_status"
# comparison_status of a compared epoch.
COMPARED = 0
# The value of the summary's "mode" in a comparison's summary.
COMPARE_MODE = "compare"

# The components drawn: the -diffs file's variable, the label.
COMPONENTS = (("radial_difference", "radial"),
              ("along_track_difference", "along-track"),
              ("cross_track_difference", "cross-track"))
# Bins of the histogram.
HISTOGRAM_BINS = 60
# Points of the fitted curve over one revolution.
CURVE_POINTS = 721


class Fit(NamedTuple):
    """The radial difference's bias and once- and twice-per-revolution terms A cos(k u − φ), mm and
    degrees (φ in [0, 360)), each with its standard error (None where the source gives none), and
    where they come from."""
    bias_mm: Optional[float]
    bias_error_mm: Optional[float]
    amplitude_mm: List[Optional[float]]        # k = 1, 2
    amplitude_error_mm: List[Optional[float]]
    phase_deg: List[Optional[float]]
    phase_error_deg: List[Optional[float]]
    time_offset_us: Optional[float]            # only a summary's fit estimates it
    time_offset_error_us: Optional[float]
    origin: str                                # "summary" or "fitted here"
    days: Tuple[DayFit, ...] = ()              # each UTC day's fit: only a summary's has them

    def at(self, u_deg, np):
        """The fitted radial difference (mm) at the arguments of latitude `u_deg` (degrees), the time
        offset's share left out (it rests on the velocity, which the -diffs file does not hold)."""
        u = np.radians(u_deg)
        y = np.full(np.shape(u), self.bias_mm if self.bias_mm is not None else math.nan)
        for k in (1, 2):
            a, p = self.amplitude_mm[k - 1], self.phase_deg[k - 1]
            if a is not None:
                y = y + a * np.cos(k * u - math.radians(p if p is not None else 0.0))
        return y


class Comparison(NamedTuple):
    """One pair of a comparison's -diffs file, its compared epochs only."""
    ttai: "object"                   # numpy array, TAI s since 2000-01-01
    components_mm: Dict[str, "object"]  # variable -> numpy array, mm
    latitude_argument_deg: "object"  # numpy array, degrees
    skipped: int                     # the pair's epochs not compared
    reference: str                   # the reference's file, as given to quelmar
    other: str                       # the pair's other source
    other_place: int                 # its place on the command line, from 1
    pairs: List[int]                 # every pair's other source's place
    frame: str                       # earth-fixed or inertial
    files: List[str]                 # every source's file, as given to quelmar, in order


def is_compare_diffs_file(path: str) -> bool:
    """Whether `path` is a comparison's -diffs file: netCDF-4 with a pair dimension and the
    comparison's status variable (a check's -diffs file has neither)."""
    if not is_diffs_file(path):
        return False
    try:
        import netCDF4
    except ImportError:  # a check's -diffs file says so as it is read
        return False
    try:
        with netCDF4.Dataset(path) as ds:
            return PAIR_DIMENSION in ds.dimensions and STATUS_VARIABLE in ds.variables
    except OSError:
        return False


def is_compare_summary(path: str) -> bool:
    """Whether `path` is a comparison's summary: a JSON object whose "mode" is "compare"."""
    try:
        with open(path, "rb") as stream:
            if stream.read(64).lstrip()[:1] != b"{":
                return False
        with open(path, encoding="utf-8") as stream:
            document = json.load(stream)
    except (OSError, ValueError):
        return False
    return isinstance(document, dict) and document.get("mode") == COMPARE_MODE


def read_comparison(path: str, place: Optional[int]) -> Comparison:
    """The pair of the -diffs file at `path` whose other source is source `place` (from 1), the first
    pair when None. Raises OSError when the file cannot be read, LookupError when a variable is
    missing, ValueError when no pair has that source."""
    import netCDF4
    import numpy as np
    with netCDF4.Dataset(path) as ds:
        ds.set_auto_mask(True)
        pairs = [int(p) for p in np.asarray(ds["pair_source"][:])]
        if not pairs:
            raise ValueError("it holds no pair")
        if place is None:
            place = pairs[0]
        if place not in pairs:
            raise ValueError("it holds no pair of source %s (its pairs' other sources: %s)" % (
                place, ", ".join(str(p) for p in pairs) or "none"))
        pair = pairs.index(place)
        compared = np.asarray(ds[STATUS_VARIABLE][pair, :]) == COMPARED
        files = [str(f) for f in ds["source_file"][:]]

        def series(name):
            return np.ma.filled(ds[name][pair, :].astype(float), np.nan)[compared]

        components = {name: series(name) * MM_PER_M for name, _ in COMPONENTS}
        return Comparison(np.asarray(ds["time_tai"][:], dtype=float)[compared], components,
                          series("argument_of_latitude"), int(np.sum(~compared)), files[0], files[place - 1],
                          place, pairs, str(ds.getncattr("frame")) if "frame" in ds.ncattrs() else "", files)


def fit_radial(radial_mm, u_deg, np) -> Fit:
    """The least-squares fit of radial = b + C₁ cos u + S₁ sin u + C₂ cos 2u + S₂ sin 2u to the radial
    differences `radial_mm` (mm) at the arguments of latitude `u_deg` (degrees), as A = √(C² + S²) and
    φ = atan2(S, C) (the summary's definition). Its standard errors are those of independent errors of
    equal variance (the residuals' variance times the inverse normal matrix), smaller than the
    summary's, which allow for errors correlated in time. Without the time offset, which needs the
    reference's velocity. Every figure None when there are fewer epochs than unknowns or the equations
    are singular (a short arc)."""
    ok = np.isfinite(radial_mm) & np.isfinite(u_deg)
    y, u = radial_mm[ok], np.radians(u_deg[ok])
    design = np.column_stack([np.ones_like(u), np.cos(u), np.sin(u), np.cos(2 * u), np.sin(2 * u)])
    unknowns = design.shape[1]
    nothing = Fit(None, None, [None, None], [None, None], [None, None], [None, None], None, None, "fitted here")
    if y.size <= unknowns:
        return nothing
    normal = design.T @ design
    # A short arc leaves the columns nearly dependent: its terms cannot be told apart.
    if np.linalg.cond(normal) > 1e12:
        return nothing
    covariance_unit = np.linalg.inv(normal)
    beta = covariance_unit @ (design.T @ y)
    residual = y - design @ beta
    covariance = covariance_unit * float(residual @ residual) / (y.size - unknowns)
    amplitudes, amplitude_errors, phases, phase_errors = [], [], [], []
    for k in (1, 2):
        c, s = beta[2 * k - 1], beta[2 * k]
        block = covariance[2 * k - 1:2 * k + 1, 2 * k - 1:2 * k + 1]
        a = math.hypot(c, s)
        amplitudes.append(a)
        if a == 0.0:
            amplitude_errors.append(None)
            phases.append(None)
            phase_errors.append(None)
            continue
        # The delta method: A along (C, S)/A, φ along (−S, C)/A².
        da = np.array([c, s]) / a
        dp = np.array([-s, c]) / (a * a)
        amplitude_errors.append(math.sqrt(float(da @ block @ da)))
        phases.append(math.degrees(math.atan2(s, c)) % 360.0)
        phase_errors.append(math.degrees(math.sqrt(float(dp @ block @ dp))))
    return Fit(float(beta[0]), math.sqrt(float(covariance[0, 0])), amplitudes, amplitude_errors, phases,
               phase_errors, None, None, "fitted here")


def _estimate(node, *keys):
    """(value, standard error) of a summary's estimate {"value", "standard_error"} under `keys`; Nones
    where it is null or missing."""
    for key in keys:
        node = node.get(key) if isinstance(node, dict) else None
    if not isinstance(node, dict):
        return None, None
    value, error = node.get("value"), node.get("standard_error")
    number = (int, float)
    return (float(value) if isinstance(value, number) and not isinstance(value, bool) else None,
            float(error) if isinstance(error, number) and not isinstance(error, bool) else None)


def summary_fit(path: str, reference: int, other: int, files: Optional[List[str]] = None) -> Optional[Fit]:
    """The radial fit of the pair (`reference`, `other`) in the comparison's summary at `path`, with its
    fits of each UTC day (radial_fit_by_day, empty when it has none), None when the pair's signatures
    are null (or missing). Raises OSError when it cannot be read, ValueError
    when it is no comparison's summary, has no such pair, or (given `files`, the sources' files of the
    -diffs file) is the summary of a comparison of other sources."""
    with open(path, encoding="utf-8") as stream:
        document = json.load(stream)
    if not isinstance(document, dict) or document.get("mode") != COMPARE_MODE:
        raise ValueError('it is no comparison\'s summary (no "mode": "compare")')
    theirs = [source.get("file") if isinstance(source, dict) else None for source in document.get("sources") or []]
    if files is not None and theirs != files:
        raise ValueError("it is the summary of a comparison of other sources (%s, not %s)" % (
            ", ".join(str(f) for f in theirs), ", ".join(files)))
    for pair in document.get("pairs") or []:
        if isinstance(pair, dict) and pair.get("reference") == reference and pair.get("other") == other:
            break
    else:
        raise ValueError("it holds no pair of source %d against source %d" % (other, reference))
    radial = (pair.get("signatures") or {}).get("radial_fit") if isinstance(pair.get("signatures"), dict) else None
    if not isinstance(radial, dict):
        return None
    bias = _estimate(radial, "bias_mm")
    terms = [(_estimate(radial, name, "amplitude_mm"), _estimate(radial, name, "phase_deg"))
             for name in ("once_per_revolution", "twice_per_revolution")]
    offset = _estimate(radial, "time_offset_us")
    return Fit(bias[0], bias[1], [t[0][0] for t in terms], [t[0][1] for t in terms], [t[1][0] for t in terms],
               [t[1][1] for t in terms], offset[0], offset[1], "summary", tuple(days_of(pair)))


def _text(value: Optional[float], error: Optional[float]) -> str:
    """"x ± e" to three significant figures, "n/a" for a figure that is missing."""
    if value is None or not math.isfinite(value):
        return "n/a"
    return significant(value) + ("" if error is None or not math.isfinite(error) else " ± " + significant(error))


def fit_text(fit: Fit) -> str:
    """The fit's figures on one line, as the picture's title gives them."""
    parts = ["bias %s mm" % _text(fit.bias_mm, fit.bias_error_mm)]
    for k, name in ((1, "once"), (2, "twice")):
        parts.append("%s per revolution %s mm at %s°" % (
            name, _text(fit.amplitude_mm[k - 1], fit.amplitude_error_mm[k - 1]),
            _text(fit.phase_deg[k - 1], fit.phase_error_deg[k - 1])))
    if fit.origin == "summary":
        parts.append("time offset %s µs" % _text(fit.time_offset_us, fit.time_offset_error_us))
    return "radial fit (%s): %s" % ("the summary's" if fit.origin == "summary" else "least squares here, "
                                    "no time offset", ", ".join(parts))


def compare_figure(comparison: Comparison, fit: Fit, title: str):
    """The figure of one pair (a matplotlib Figure, not drawn yet). Its axes are labelled (get_label)
    "radial", "along-track", "cross-track", "fit", "histogram" and "days"; the fit's axes hold the
    epochs ("each epoch") and the fitted curve ("fit") as lines of those labels, the days' axes the
    fit's days (draw_fit_by_day)."""
    import logging
    logging.getLogger("matplotlib").setLevel(logging.ERROR)
    import matplotlib
    matplotlib.use("Agg")
    import numpy as np
    from matplotlib.figure import Figure

    c = comparison
    fig = Figure(figsize=(15, 12.5), layout="constrained")
    headline = "source %d against the reference, %s frame: %d epochs compared, %d skipped" % (
        c.other_place, c.frame or "unknown", len(c.ttai), c.skipped)
    if len(c.pairs) > 1:
        headline += " (pair %d of %d: --pair N draws source N's)" % (c.pairs.index(c.other_place) + 1, len(c.pairs))
    fig.suptitle("%s\n%s\n%s" % (title, headline, fit_text(fit)), fontsize=11)
    grid = fig.add_gridspec(4, 2, width_ratios=[2.2, 1.0])
    time_axes = []
    for row, (name, label) in enumerate(COMPONENTS):
        ax = fig.add_subplot(grid[row, 0], label=label, sharex=time_axes[0] if time_axes else None)
        time_axes.append(ax)
        ax.set_ylabel("%s [mm]" % label)
        ax.grid(alpha=0.3)
    ax_fit = fig.add_subplot(grid[0:2, 1], label="fit")
    ax_hist = fig.add_subplot(grid[2, 1], label="histogram")
    draw_fit_by_day(fig.add_subplot(grid[3, :], label="days"), fit)
    if not len(c.ttai):
        time_axes[0].text(0.5, 0.5, "No epochs were compared: nothing to plot.", ha="center", va="center",
                          fontsize=16, transform=time_axes[0].transAxes)
    else:
        t0 = float(c.ttai[0])
        unit_s, unit = time_unit(float(c.ttai[-1]) - t0)
        t = (c.ttai - t0) / unit_s
        for ax, (name, label) in zip(time_axes, COMPONENTS):
            y = c.components_mm[name]
            draw_series(ax, t, y, np)
            ax.axhline(float(np.mean(y)), color="tab:red", linewidth=0.8,
                       label="mean %s mm, RMS %s mm" % (significant(float(np.mean(y))),
                                                        significant(float(np.sqrt(np.mean(y * y))))))
            ax.legend(loc="upper right", fontsize=8)
        time_axes[-1].set_xlabel("time since the first compared epoch, %s TAI (ttai = %.3f s) [%s]"
                                 % (tai_date(t0), t0, unit))
        radial = c.components_mm["radial_difference"]
        shown = slice(None, None, max(1, len(radial) // MAX_POINTS))
        ax_fit.plot(c.latitude_argument_deg[shown], radial[shown], ".", markersize=2, color="tab:blue",
                    alpha=0.5, label="each epoch")
        u = np.linspace(0.0, 360.0, CURVE_POINTS)
        if fit.bias_mm is not None:
            ax_fit.plot(u, fit.at(u, np), color="tab:red", linewidth=1.5, label="fit")
        for name, label in COMPONENTS:
            ax_hist.hist(c.components_mm[name], bins=HISTOGRAM_BINS, histtype="step", label=label)
        ax_hist.legend(loc="upper right", fontsize=8)
    ax_fit.set_xlim(0.0, 360.0)
    ax_fit.set_xticks(range(0, 361, 60))
    ax_fit.set_xlabel("argument of latitude [degrees]")
    ax_fit.set_ylabel("radial [mm]")
    ax_fit.set_title("radial: bias + once and twice per revolution (%s)" % fit.origin, fontsize=9)
    ax_fit.grid(alpha=0.3)
    if ax_fit.lines:
        ax_fit.legend(loc="upper right", fontsize=8)
    ax_hist.set_xlabel("difference [mm]")
    ax_hist.set_ylabel("epochs")
    ax_hist.grid(alpha=0.3)
    fig.supxlabel("Difference = %s − reference %s, in the reference's frame: radial along the position, "
                  "cross-track along position × velocity, along-track completing the frame."
                  % (c.other, c.reference), x=0.005, ha="left", fontsize=7.5, color="0.3")
    return fig


def draw_fit_by_day(ax, fit: Fit) -> None:
    """The radial bias and once-per-revolution amplitude of each UTC day of `fit` on `ax` (compare_days:
    2 standard errors, one errorbar container per figure), or, where no day has them, a note that says
    why and that nothing is wrong: a fit made here has no days (the summary's give them), a summary
    may hold no day long enough to fit, or none (a quelmar that writes no days)."""
    from matplotlib import dates
    ax.set_title("radial fit of each UTC day, ±%g standard errors (%s): %d of %d days fitted" % (
        ERROR_BAR_STANDARD_ERRORS, fit.origin, fitted(fit.days), len(fit.days)), fontsize=9)
    ax.grid(alpha=0.3)
    ax.set_ylabel("radial [mm]")
    beyond = draw_days(ax, fit.days)
    if ax.containers:
        ax.axhline(0.0, color="0.6", linewidth=0.8)
        locator = dates.AutoDateLocator()
        ax.xaxis.set_major_locator(locator)
        ax.xaxis.set_major_formatter(dates.ConciseDateFormatter(locator))
        ax.set_xlabel(DAYS_AXIS_LABEL + beyond_text(beyond))
        ax.legend(loc="upper right", fontsize=8)
        return
    if fit.origin != "summary":
        note = "The fits of each UTC day come from the comparison's summary (--summary FILE)."
    elif fit.days:
        note = "No UTC day of the summary is long enough to fit its terms."
    else:
        note = "The summary holds no fit of a UTC day."
    ax.text(0.5, 0.5, note, ha="center", va="center", transform=ax.transAxes, fontsize=10, color="0.3")
    ax.set_yticks([])
    ax.set_xticks([])


def render_comparison(comparison: Comparison, fit: Fit, output: str, image_format: str, title: str) -> None:
    """Writes the pair's figure to `output` in `image_format`. Raises OSError when it cannot be written."""
    import matplotlib
    style = {"svg.fonttype": "none", "svg.hashsalt": PROG, "pdf.fonttype": 42, "font.size": 9}
    with matplotlib.rc_context(style):
        fig = compare_figure(comparison, fit, title)
        metadata = {"png": None, "svg": {"Date": None}, "pdf": {"CreationDate": None}}[image_format]
        fig.savefig(output, format=image_format, dpi=100, metadata=metadata)
