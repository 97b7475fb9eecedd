"""quelmar-archive-trends: the trends of an archive check, as PNG pictures.

Reads an archive check's output folder (what scripts/quelmar-check-archive leaves
there, read by quelmar-archive-page's `load_archive`) and draws, against each
product's start time (its first compared epoch, TAI):

  trend-radial-bias.png     the radial bias estimate with ±1 standard error bars
  trend-time-tag-bias.png   the time-tag bias estimate with ±1 standard error bars
  trend-rms.png             the RMS of the altitude difference

Products that failed, and those where nothing was compared, have no figure:
they are marked along the time axis of every picture (at their first epoch
as the check described it when they have no compared epoch, else at the
start in their name), so that holes in a trend show why; the legend counts
them all, and the title says how many had no start to be marked at.
A picture with no figure to draw says so.

It is run as `quelmar-plot --archive OUT_DIR -o DIR`; `main` takes those
arguments. Exit statuses: 0 the pictures were written; 1 the folder could not
be read or a picture could not be written; 2 a usage error.
"""

import argparse
import datetime
import os
import sys
from typing import List, Optional

PROG = "quelmar-plot --archive"


from . import compare_page, compare_trends, page
from .table import TAI_ORIGIN


# The pictures: file name, summary figure (a path of keys, with "value" and
# "standard_error" under it for an estimate), axis label and title.
TRENDS = (
    ("trend-radial-bias.png", ("estimates", "radial_bias_mm"), "radial bias (mm)",
     "Radial bias, ±1 standard error"),
    ("trend-time-tag-bias.png", ("estimates", "time_tag_bias_us"), "time-tag bias (µs)",
     "Time-tag bias, ±1 standard error"),
    ("trend-rms.png", ("altitude_difference_mm", "rms"), "RMS of orbit − product altitude (mm)",
     "RMS of the altitude difference"),
)

# How the products without a figure are marked along the time axis.
MISSING_STYLES = (
    (page.FAILED, "tab:red", "failed"),
    (page.EMPTY, "tab:orange", "nothing compared"),
)


def _when(ttai: float) -> datetime.datetime:
    """A ttai value (TAI s since 2000-01-01) as a calendar time on the TAI scale."""
    return TAI_ORIGIN + datetime.timedelta(seconds=ttai)


def _points(archive, keys):
    """(start time, value, standard error or None) of every product that has the figure, by time."""
    points = []
    for product in archive.products:
        if product.start_ttai is None or product.start_from_name:
            continue
        if keys[0] == "estimates":
            value = product.number(*keys, "value")
            error = product.number(*keys, "standard_error")
        else:
            value, error = product.number(*keys), None
        if value is not None:
            points.append((_when(product.start_ttai), value, error))
    return sorted(points, key=lambda point: point[0])


def draw(archive, keys, label: str, title: str, output: str) -> None:
    """Draws one trend picture of `archive` into the PNG file `output`. Raises OSError when it cannot
    be written."""
    import logging
    # Cache and font notices from the plotting library are no news to the user.
    logging.getLogger("matplotlib").setLevel(logging.ERROR)
    import matplotlib
    matplotlib.use("Agg")
    from matplotlib import dates
    from matplotlib.figure import Figure

    points = _points(archive, keys)
    fig = Figure(figsize=(7, 3.6), layout="constrained")
    ax = fig.add_subplot()
    if points:
        times = [p[0] for p in points]
        values = [p[1] for p in points]
        if keys[0] == "estimates":
            # Points without a standard error are drawn without a bar.
            errors = [p[2] if p[2] is not None else 0.0 for p in points]
            ax.errorbar(times, values, yerr=errors, fmt="o", markersize=4, capsize=3, color="tab:blue",
                        ecolor="0.4", elinewidth=1, label="estimate ± standard error")
            ax.axhline(0.0, color="0.6", linewidth=0.8)
        else:
            ax.plot(times, values, "o-", markersize=4, linewidth=0.8, color="tab:blue", label="RMS")
        ax.set_ylabel(label)
    else:
        ax.text(0.5, 0.5, "No product of this archive has this figure", ha="center", va="center",
                transform=ax.transAxes, fontsize=12, color="0.3")
        ax.set_yticks([])
    unplaced = 0  # products without a figure and without a start to mark them at
    for outcome, colour, text in MISSING_STYLES:
        outcomes = [p for p in archive.products if p.outcome == outcome]
        missing = [_when(p.start_ttai) for p in outcomes if p.start_ttai is not None]
        unplaced += len(outcomes) - len(missing)
        if missing:
            # Along the bottom of the axes, whatever the figure's scale.
            ax.plot(missing, [0.02] * len(missing), linestyle="none", marker="|", markersize=14,
                    color=colour, transform=ax.get_xaxis_transform(), label="%s (%d)" % (text, len(outcomes)))
    if ax.has_data():
        locator = dates.AutoDateLocator()
        ax.xaxis.set_major_locator(locator)
        ax.xaxis.set_major_formatter(dates.ConciseDateFormatter(locator))
        ax.legend(fontsize=8, loc="best")
    ax.set_xlabel("product start (first compared epoch, TAI)")
    ax.grid(alpha=0.3)
    ax.set_title("%s — %d of %d products%s" % (title, len(points), len(archive.products),
                                               "; %d of no known start not marked" % unplaced if unplaced else ""),
                 fontsize=10, loc="left")
    fig.savefig(output, format="png", dpi=100, metadata=None)


def _comparison_trends(out_dir: str, output: str) -> int:
    """The trends of a comparison of two orbit folders (compare_trends) instead: the exit status."""
    try:
        folder = compare_page.load_comparison(out_dir)
    except OSError as error:
        sys.stderr.write("%s: cannot read %s: %s\n" % (PROG, out_dir, error.strerror or error))
        return 1
    try:
        compare_trends.draw_all(folder, output)
    except OSError as error:
        sys.stderr.write("%s: cannot write %s: %s\n" % (PROG, error.filename or output, error.strerror or error))
        return 1
    return 0


def main(argv: Optional[List[str]] = None) -> int:
    parser = argparse.ArgumentParser(
        prog=PROG,
        description="Draws an archive check's trends (radial bias, time-tag bias, RMS against "
                    "product start time) as PNG files.")
    parser.add_argument("out_dir", metavar="OUT_DIR", help="the archive check's output folder")
    parser.add_argument("-o", "--output", required=True, metavar="DIR",
                        help="the folder to write the pictures to (OUT_DIR for the archive page)")
    args = parser.parse_args(argv)
    if compare_page.is_comparison_folder(args.out_dir):
        return _comparison_trends(args.out_dir, args.output)
    try:
        archive = page.load_archive(args.out_dir)
    except OSError as error:
        sys.stderr.write("%s: cannot read %s: %s\n" % (PROG, args.out_dir, error.strerror or error))
        return 1
    for name, keys, label, title in TRENDS:
        output = os.path.join(args.output, name)
        try:
            draw(archive, keys, label, title, output)
        except OSError as error:
            sys.stderr.write("%s: cannot write %s: %s\n" % (PROG, output, error.strerror or error))
            return 1
    return 0
