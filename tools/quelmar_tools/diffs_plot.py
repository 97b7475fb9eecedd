"""The picture of a quelmar -diffs file: the position difference's three components against time."""

import math
from typing import Dict, NamedTuple

from .report_plot import MM_PER_M, PROG, significant, tai_date


# The first bytes of every netCDF-4 (HDF5) file.
HDF5_SIGNATURE = b"\x89HDF\r\n\x1a\n"

# Above this many compared epochs, each component is drawn as the median and
# the 16th to 84th percentile (one standard deviation for normal errors) of
# consecutive bins of epochs, instead of a solid block of points.
MAX_POINTS = 20000
# Bins drawn in that case.
MEDIAN_BINS = 600

# The components drawn: variable, label.
DIFFS_COMPONENTS = [("radial_difference", "radial"),
                    ("along_track_difference", "along-track"),
                    ("cross_track_difference", "cross-track")]


def is_diffs_file(path: str) -> bool:
    """Whether `path` is a netCDF-4 file (as quelmar's -diffs files are)."""
    try:
        with open(path, "rb") as stream:
            return stream.read(len(HDF5_SIGNATURE)) == HDF5_SIGNATURE
    except OSError:
        return False


class Diffs(NamedTuple):
    """The compared epochs of a -diffs file."""
    ttai: "object"                 # numpy array, TAI s since 2000-01-01
    components_mm: Dict[str, "object"]  # variable -> numpy array, mm
    estimates: Dict[str, float]    # the file's estimate attributes
    skipped: int                   # epochs that were not compared


def read_diffs(path: str) -> Diffs:
    """The compared epochs and the estimates of the -diffs file at `path`.

    Raises OSError when the file cannot be read, LookupError (KeyError,
    IndexError) when a variable is missing.
    """
    import netCDF4
    import numpy as np
    with netCDF4.Dataset(path) as ds:
        ds.set_auto_mask(True)
        status = np.asarray(ds["epoch_status"][:])
        compared = status == 0
        ttai = np.asarray(ds["time_tai"][:], dtype=float)[compared]
        components = {}
        for name, _ in DIFFS_COMPONENTS:
            values = np.ma.filled(ds[name][:].astype(float), np.nan)[compared]
            components[name] = values * MM_PER_M
        estimates = {key: float(ds.getncattr(key)) for key in ds.ncattrs()
                     if key.startswith(("radial_bias", "time_tag_bias", "along_track", "cross_track"))}
    return Diffs(ttai, components, estimates, int(np.sum(~compared)))


def binned_median(t, y, bins: int, np):
    """Median and 16th/84th percentiles of `y` over consecutive bins of
    epochs, at each bin's median time; a bin that spans a hole in time (over
    three times the typical bin span) is followed by a NaN, so lines break there."""
    per_bin = max(1, len(t) // bins)
    usable = (len(t) // per_bin) * per_bin
    tt = t[:usable].reshape(-1, per_bin)
    yy = y[:usable].reshape(-1, per_bin)
    centre = np.median(tt, axis=1)
    median = np.nanmedian(yy, axis=1)
    low, high = np.nanpercentile(yy, [16.0, 84.0], axis=1)
    span = tt[:, -1] - tt[:, 0]
    hole = (tt[1:, 0] - tt[:-1, -1]) > 3.0 * max(float(np.median(span)), 1e-9)
    if hole.any():
        at = np.nonzero(hole)[0] + 1
        centre, median, low, high = (np.insert(a, at, np.nan) for a in (centre, median, low, high))
    return centre, median, low, high, per_bin


def time_unit(span: float):
    """The unit of a time axis over `span` seconds: its length in s and its name."""
    return (3600.0, "h") if span >= 2 * 3600.0 else ((60.0, "min") if span >= 120.0 else (1.0, "s"))


def draw_series(ax, t, y, np) -> None:
    """One component `y` (mm) against the times `t` on `ax`: each epoch as a point, or beyond MAX_POINTS
    the binned median and its 16th to 84th percentile."""
    if len(t) > MAX_POINTS:
        centre, median, low, high, per_bin = binned_median(t, y, MEDIAN_BINS, np)
        ax.fill_between(centre, low, high, color="tab:blue", alpha=0.25, linewidth=0,
                        label="16–84 %% of each %d epochs" % per_bin)
        ax.plot(centre, median, color="tab:blue", linewidth=1.0, label="median")
    else:
        ax.plot(t, y, ".", markersize=2, color="tab:blue", label="each epoch")


def render_diffs(diffs: Diffs, output: str, image_format: str, title: str) -> None:
    """Draws the three components of `diffs` against time, one panel each.

    Raises OSError when the file cannot be written.
    """
    import logging
    logging.getLogger("matplotlib").setLevel(logging.ERROR)
    import matplotlib
    matplotlib.use("Agg")
    import numpy as np
    from matplotlib.figure import Figure

    style = {"svg.fonttype": "none", "svg.hashsalt": PROG, "pdf.fonttype": 42, "font.size": 9}
    with matplotlib.rc_context(style):
        fig = Figure(figsize=(15, 9.5), layout="constrained")
        e = diffs.estimates
        headline = "%d epochs compared, %d skipped — radial bias %s mm, time-tag bias %s µs (> 0: tags late)" % (
            len(diffs.ttai), diffs.skipped,
            _estimate_text(e, "radial_bias_mm", "radial_bias_mm_standard_error"),
            _estimate_text(e, "time_tag_bias_us", "time_tag_bias_us_standard_error"))
        fig.suptitle("%s\n%s" % (title, headline), fontsize=12)
        axes = fig.subplots(3, 1, sharex=True)
        if len(diffs.ttai):
            t0 = float(diffs.ttai[0])
            span = float(diffs.ttai[-1]) - t0
            unit_s, unit = time_unit(span)
            t = (diffs.ttai - t0) / unit_s
            for ax, (name, label) in zip(axes, DIFFS_COMPONENTS):
                y = diffs.components_mm[name]
                draw_series(ax, t, y, np)
                finite = y[np.isfinite(y)]
                if finite.size:
                    ax.axhline(float(np.mean(finite)), color="tab:red", linewidth=0.8,
                               label="mean %.3f mm, s.d. %.3f mm" % (np.mean(finite), np.std(finite)))
                ax.set_ylabel("%s [mm]" % label)
                ax.grid(alpha=0.3)
                ax.legend(loc="upper right", fontsize=8)
            axes[-1].set_xlabel("time since the first compared epoch, %s TAI (ttai = %.3f s) [%s]"
                                % (tai_date(t0), t0, unit))
        else:
            axes[0].text(0.5, 0.5, "No epochs were compared: nothing to plot.", ha="center", va="center",
                         fontsize=16, transform=axes[0].transAxes)
        fig.supxlabel("Difference = orbit − product position, in the orbit's frame: radial along the position, "
                      "cross-track along position × velocity, along-track completing the frame.",
                      x=0.005, ha="left", fontsize=7.5, color="0.3")
        metadata = {"png": None, "svg": {"Date": None}, "pdf": {"CreationDate": None}}[image_format]
        fig.savefig(output, format=image_format, dpi=100, metadata=metadata)


def _estimate_text(estimates: Dict[str, float], value: str, error: str) -> str:
    """"x ± e" from the file's attributes, each to three significant figures,
    or "n/a" where the figure is missing or NaN."""
    x, e = estimates.get(value), estimates.get(error)
    if x is None or math.isnan(x):
        return "n/a"
    return significant(x) + ("" if e is None or math.isnan(e) else " ± " + significant(e))

