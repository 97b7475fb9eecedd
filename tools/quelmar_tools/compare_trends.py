"""The trends of a comparison of two orbit folders, as PNG pictures: each pair's radial bias, its
once-per-revolution radial amplitude and its Helmert translations (from its summary's signatures,
each with ±1 standard error) against its first compared epoch (TAI); and the radial bias and
once-per-revolution amplitude of each UTC day of every pair (the signatures' radial_fit_by_day,
±2 standard errors, as a pair's picture draws them) against the day. A picture without a figure
says so."""

import datetime
import os
from typing import List, Tuple

from .compare_days import DAYS_AXIS_LABEL, ERROR_BAR_STANDARD_ERRORS, beyond_text, days_of, draw_days, fitted
from .compare_page import ComparisonFolder, TREND_PLOTS
from .table import TAI_ORIGIN

# The pictures of the pairs, in TREND_PLOTS' order (the days' last): the series (label, keys of the estimate under the
# signatures), the axis label, the title.
SERIES = (
    ((("radial bias", ("radial_fit", "bias_mm")),), "radial bias (mm)", "Radial bias, ±1 standard error"),
    ((("once per revolution", ("radial_fit", "once_per_revolution", "amplitude_mm")),),
     "once-per-revolution amplitude (mm)", "Once-per-revolution radial amplitude, ±1 standard error"),
    ((("x", ("helmert", "translation_mm", "x")), ("y", ("helmert", "translation_mm", "y")),
      ("z", ("helmert", "translation_mm", "z"))), "translation (mm)", "Helmert translations, ±1 standard error"),
)


def points(folder: ComparisonFolder, keys) -> List[Tuple[datetime.datetime, float, float]]:
    """(first compared epoch, value, standard error or 0) of every pair that has the estimate, by time."""
    found = []
    for p in folder.pairs:
        first = p.number("first_tai")
        value, error = p.estimate(*keys)
        if first is not None and value is not None:
            found.append((TAI_ORIGIN + datetime.timedelta(seconds=first), float(value),
                          float(error) if error is not None else 0.0))
    return sorted(found)


# The title of the picture of the days.
DAYS_TITLE = "Radial fit of each UTC day, ±%g standard errors" % ERROR_BAR_STANDARD_ERRORS


def _figure():
    """A trend picture's figure and its one axes."""
    import logging
    logging.getLogger("matplotlib").setLevel(logging.ERROR)
    import matplotlib
    matplotlib.use("Agg")
    from matplotlib.figure import Figure

    fig = Figure(figsize=(7, 3.6), layout="constrained")
    return fig, fig.add_subplot()


def _finish(fig, ax, drawn: bool, label: str, xlabel: str, title: str, output: str) -> None:
    """The dates, the label and the legend of a picture with points (`drawn`), else its note that no pair
    has them; its axis labels and title; the picture written to the PNG file `output`."""
    from matplotlib import dates
    if drawn:
        ax.axhline(0.0, color="0.6", linewidth=0.8)
        locator = dates.AutoDateLocator()
        ax.xaxis.set_major_locator(locator)
        ax.xaxis.set_major_formatter(dates.ConciseDateFormatter(locator))
        ax.set_ylabel(label)
        ax.legend(fontsize=8, loc="best")
    else:
        ax.text(0.5, 0.5, "No pair of this comparison has this figure", ha="center", va="center",
                transform=ax.transAxes, fontsize=12, color="0.3")
        ax.set_yticks([])
    ax.set_xlabel(xlabel)
    ax.grid(alpha=0.3)
    ax.set_title(title, fontsize=10, loc="left")
    fig.savefig(output, format="png", dpi=100, metadata=None)


def draw(folder: ComparisonFolder, series, label: str, title: str, output: str):
    """Draws one trend picture into the PNG file `output` and returns its figure. Raises OSError when it
    cannot be written."""
    fig, ax = _figure()
    drawn = 0
    for name, keys in series:
        found = points(folder, keys)
        if found:
            drawn = max(drawn, len(found))
            ax.errorbar([f[0] for f in found], [f[1] for f in found], yerr=[f[2] for f in found], fmt="o",
                        markersize=4, capsize=3, elinewidth=1, label=name)
    _finish(fig, ax, drawn > 0, label, "first compared epoch of the pair (TAI)",
            "%s — %d of %d pairs" % (title, drawn, len(folder.pairs)), output)
    return fig


def draw_by_day(folder: ComparisonFolder, output: str):
    """Draws the picture of every pair's UTC days (compare_days) into the PNG file `output` and returns
    its figure. Raises OSError when it cannot be written."""
    fig, ax = _figure()
    days = [day for p in folder.pairs for day in days_of(p.pair)]
    with_days = sum(1 for p in folder.pairs if fitted(days_of(p.pair)))
    beyond = draw_days(ax, days)
    title = "%s — %d days from %d of %d pairs%s" % (DAYS_TITLE, fitted(days), with_days, len(folder.pairs),
                                                  beyond_text(beyond))
    _finish(fig, ax, bool(ax.containers), "radial (mm)", DAYS_AXIS_LABEL, title, output)
    return fig


def draw_all(folder: ComparisonFolder, out: str) -> None:
    """Every trend picture of the comparison into the folder `out`. Raises OSError as draw."""
    for (name, _), (series, label, title) in zip(TREND_PLOTS, SERIES):
        draw(folder, series, label, title, os.path.join(out, name))
    draw_by_day(folder, os.path.join(out, TREND_PLOTS[len(SERIES)][0]))
