"""The command line of quelmar-plot: a report, a -diffs file, or an archive check's trends (--archive)."""

import argparse
import io
import os
import sys
from typing import List, NoReturn, Optional

from . import trends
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
    args = parser.parse_args(argv)

    extension = os.path.splitext(args.output)[1].lower()
    if extension not in IMAGE_FORMATS:
        _fail(2, "cannot tell the image type of %s: its name must end in .png, .svg or .pdf" % args.output)
    # A -diffs file (netCDF-4) rather than a text report: its own figure.
    if args.report != "-" and is_diffs_file(args.report):
        return main_diffs(args.report, args.output, IMAGE_FORMATS[extension], args.title)
    try:
        with _open_report(args.report) as stream:
            report = parse_report(stream)
    except OSError as error:
        _fail(1, "cannot read %s: %s" % (args.report, error.strerror or error))

    name = "standard input" if args.report == "-" else os.path.basename(args.report)
    title = args.title if args.title is not None else "quelmar report: %s" % name
    if not report.recognised():
        _fail(1, "%s holds no quelmar report (no table row, warning or success line): no image written" % name)
    try:
        render(report, args.output, IMAGE_FORMATS[extension], title)
    except OSError as error:
        _fail(1, "cannot write %s: %s" % (args.output, error.strerror or error))
    return 0

