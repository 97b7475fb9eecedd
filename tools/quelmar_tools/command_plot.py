"""The command line of quelmar-plot: a report, a -diffs file, or an archive check's trends (--archive)."""

import argparse
import io
import os
import sys
from typing import List, NoReturn, Optional

from . import trends
from .compare_plot import (fit_radial, is_compare_diffs_file, is_compare_summary, read_comparison,
    render_comparison, summary_fit)
from .diffs_plot import is_diffs_file, read_diffs, render_diffs
from .report_plot import IMAGE_FORMATS, PROG, parse_report, render


def _fail(status: int, message: str) -> "NoReturn":
    sys.stderr.write("%s: %s\n" % (PROG, message))
    sys.exit(status)


def _open_report(path: str):
    """The report at `path`, or standard input for "-", as a text stream read
    line by line, never whole. Bytes that are not UTF-8 are replaced, so that
    binary junk only makes lines that no pattern matches.
    """
    if path == "-":
        return io.TextIOWrapper(sys.stdin.buffer, encoding="utf-8", errors="replace")
    return open(path, encoding="utf-8", errors="replace")


def main_diffs(path: str, output: str, image_format: str, title: Optional[str]) -> int:
    """The -diffs branch of main: reads the file at `path` and draws it."""
    try:
        diffs = read_diffs(path)
    except (OSError, LookupError) as error:
        _fail(1, "cannot read %s as a quelmar -diffs file: %s" % (path, error))
    name = os.path.basename(path)
    try:
        render_diffs(diffs, output, image_format, title if title is not None else "quelmar -diffs: %s" % name)
    except OSError as error:
        _fail(1, "cannot write %s: %s" % (output, error.strerror or error))
    return 0


def main_compare(path: str, summary: Optional[str], place: Optional[int], output: str, image_format: str,
                 title: Optional[str]) -> int:
    """The comparison branch of main: one pair of the comparison's -diffs file at `path`, its radial fit
    from the summary when given and filled, else fitted here."""
    import numpy as np
    try:
        comparison = read_comparison(path, place)
    except (OSError, LookupError, ValueError) as error:
        _fail(1, "cannot read %s as a comparison's -diffs file: %s" % (path, error))
    fit = None
    if summary is not None:
        try:
            fit = summary_fit(summary, 1, comparison.other_place, comparison.files)
        except (OSError, ValueError) as error:
            _fail(1, "cannot take the radial fit from %s: %s" % (summary, getattr(error, "strerror", None) or error))
    if fit is None:
        fit = fit_radial(comparison.components_mm["radial_difference"], comparison.latitude_argument_deg, np)
    name = os.path.basename(path)
    try:
        render_comparison(comparison, fit, output, image_format,
                          title if title is not None else "quelmar comparison: %s" % name)
    except OSError as error:
        _fail(1, "cannot write %s: %s" % (output, error.strerror or error))
    return 0


def main(argv: Optional[List[str]] = None) -> int:
    argv = sys.argv[1:] if argv is None else argv
    if "--archive" in argv:  # --archive OUT_DIR -o DIR: an archive check's trend pictures
        return trends.main([a for a in argv if a != "--archive"])
    parser = argparse.ArgumentParser(
        prog=PROG,
        description="Draws a quelmar report: the altitude difference against time with its mean, "
                    "RMS and the 1 m limit, the skipped epochs by reason, the ground track coloured "
                    "by the difference, and a histogram.",
        epilog="example: quelmar -posvek ORBIT -netcdf PRODUCT | %s -o report.png; "
               "%s --archive OUT_DIR -o DIR draws an archive check's trends instead" % (PROG, PROG))
    parser.add_argument("report", nargs="?", default="-",
                        help='the report written by quelmar; "-" or none for standard input; '
                             'or a -diffs file (netCDF-4), drawn as its radial, along-track and '
                             'cross-track differences against time')
    parser.add_argument("-o", "--output", required=True,
                        help="the image to write; its extension (.png, .svg or .pdf) chooses the type")
    parser.add_argument("--title", help="the figure's title (default: names the report)")
    parser.add_argument("--summary", metavar="FILE",
                        help="with a comparison's -diffs file: the comparison's summary, whose signatures give "
                             "the radial fit drawn (else it is fitted here)")
    parser.add_argument("--pair", metavar="N", type=int,
                        help="with a comparison's -diffs file: draw source N against the reference (N from 2 "
                             "on, the place on quelmar's command line; default the first pair)")
    args = parser.parse_args(argv)

    extension = os.path.splitext(args.output)[1].lower()
    if extension not in IMAGE_FORMATS:
        _fail(2, "cannot tell the image type of %s: its name must end in .png, .svg or .pdf" % args.output)
    if (args.summary is not None or args.pair is not None) and not (
            args.report != "-" and is_compare_diffs_file(args.report)):
        _fail(2, "--summary and --pair go with a comparison's -diffs file (quelmar --compare ... -diffs FILE), "
                 "which %s is not" % ("standard input" if args.report == "-" else args.report))
    # A -diffs file (netCDF-4) rather than a text report: its own figure; a comparison's, its own.
    if args.report != "-" and is_compare_diffs_file(args.report):
        return main_compare(args.report, args.summary, args.pair, args.output, IMAGE_FORMATS[extension], args.title)
    if args.report != "-" and is_compare_summary(args.report):
        _fail(1, "%s is a comparison's summary, which holds no epochs: give the comparison's -diffs file, "
                 "and the summary with --summary" % args.report)
    if args.report != "-" and is_diffs_file(args.report):
        return main_diffs(args.report, args.output, IMAGE_FORMATS[extension], args.title)
    try:
        with _open_report(args.report) as stream:
            report = parse_report(stream)
    except OSError as error:
        _fail(1, "cannot read %s: %s" % (args.report, error.strerror or error))

    name = "standard input" if args.report == "-" else os.path.basename(args.report)
    title = args.title if args.title is not None else "quelmar report: %s" % name
    if report.comparisons:
        _fail(1, "%s is the report of a comparison (quelmar --compare), which is drawn from its -diffs file: "
                 "run the comparison with -diffs FILE and draw FILE" % name)
    if not report.recognised():
        _fail(1, "%s holds no quelmar report (no table row, warning or success line): no image written" % name)
    try:
        render(report, args.output, IMAGE_FORMATS[extension], title)
    except OSError as error:
        _fail(1, "cannot write %s: %s" % (args.output, error.strerror or error))
    return 0

