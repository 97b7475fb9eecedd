#!/usr/bin/python3
"""Tests of quelmar-plot: what it reads from a report, and the images it writes.

The parsing is checked in-process through the tool's own functions; the
command line is checked by running the tool as a user would, comparing its
whole standard output, standard error and exit status.
"""

import math
import os
import random
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

HERE = Path(__file__).resolve().parent
TOOL = HERE.parent.parent / "tools" / "quelmar-plot"
SMALL_REPORT = HERE / "small_report.txt"
from quelmar_tools import report_plot as qp

# quelmar's row, warning and success-line formats.
ROW_FORMAT = "%6d  %18.6f  %12.6f  %12.6f  %15.3f  %12.6f  %12.6f  %15.3f  %12.6f  %12.6f  %12.6f\n"
RECORDS_LINE = "*** SUCCESS reading pos-vek file. %d records\n"
RMS_LINE = "*** SUCCESS interpolating netCDF file. RMS of orbit difference = %f mm!\n"
SKIP_LINES = {
    "before": "WARNING: netCDF file time is before first time on orbit file: ttai = %f\n",
    "after": "WARNING: netCDF file time is after last time on orbit file: ttai = %f\n",
    "gap": "WARNING: Orbit gap at ttai = %f\n",
    "interpolation": "WARNING: Error interpolating orbit at tai = %f\n",
    "altitude_missing": "WARNING: Altitude missing on product at ttai = %f\n",
}
ALTITUDE_WARNING = ("WARNING: Altitude from interpolated orbit and on product different by more than 1 m "
                    "at ttai = %f\n")
SSHA_FILL = 9999999999.0

# The small report's first epoch: 2016-05-16 00:00:37 TAI.
T0 = 516672037.0


def rms_line_mm(differences_m):
    """The RMS as quelmar computes it: squares summed in order, root, then mm."""
    total = 0.0
    for d in differences_m:
        total += d * d
    return math.sqrt(total / len(differences_m)) * 1000.0 if differences_m else 0.0


def synthetic_report(n, seed, micrometre_grid):
    """A report of n product epochs: most compared, some skipped for each reason.

    With `micrometre_grid` the differences are whole micrometres, so the rows
    print them exactly; otherwise they carry more digits than the rows show, as
    quelmar's own do. Returns the report's text, the differences (m) it
    compared and the skipped count per reason.
    """
    rnd = random.Random(seed)
    lines = [RECORDS_LINE % 2881]
    differences = []
    skipped = {reason: 0 for reason in qp.SKIP_REASONS}
    for i in range(n):
        ttai = T0 + i
        reason = ("before" if i < 25 else "after" if i >= n - 15 else
                  "gap" if n // 2 <= i < n // 2 + 30 else
                  "interpolation" if i % 997 == 5 else
                  "altitude_missing" if i % 1301 == 7 else None)
        if reason:
            lines.append(SKIP_LINES[reason] % ttai)
            skipped[reason] += 1
            continue
        d = 0.003 + rnd.gauss(0.0, 0.02)
        if i % 4000 == 100:
            d = 1.25 + rnd.random()  # now and then beyond the 1 m limit
        if micrometre_grid:
            d = round(d * 1e6) / 1e6
        if abs(d) > 1.0:
            lines.append(ALTITUDE_WARNING % ttai)
        lat, lon, alt = rnd.uniform(-66, 66), rnd.uniform(0, 360), rnd.uniform(1.3e6, 1.35e6)
        ssha = SSHA_FILL if i % 9 == 0 else rnd.gauss(0.0, 0.2)
        lines.append(ROW_FORMAT % (i, ttai, lat, lon, alt, lat, lon, alt + d, d, ssha,
                                   SSHA_FILL if ssha == SSHA_FILL else ssha + d))
        differences.append(d)
    lines.append(RMS_LINE % rms_line_mm(differences))
    return "".join(lines), differences, skipped


class ParseReportTest(unittest.TestCase):

    def test_small_report(self):
        lines = SMALL_REPORT.read_text().splitlines(keepends=True)
        report = qp.parse_report(lines)
        summary = qp.summarize(report)

        self.assertEqual([row.index for row in report.rows], [1, 2, 6])
        # The fixture's rows are in quelmar's exact format.
        row_lines = [line for line in lines if line[:6].strip().isdigit()]
        self.assertEqual(row_lines, [ROW_FORMAT % tuple(row) for row in report.rows])
        self.assertEqual(report.skipped, {
            "before": [T0], "after": [T0 + 70], "gap": [T0 + 30],
            "interpolation": [T0 + 40], "altitude_missing": [T0 + 50]})
        self.assertEqual(report.flagged, {"latitude": [T0 + 20], "longitude": [], "altitude": []})
        self.assertEqual(report.orbit_records, 12)
        self.assertEqual(report.reported_rms_mm, 2.828427)
        self.assertEqual(report.rms_lines, 1)
        self.assertEqual(report.ignored_lines, 1)  # the interporb line from standard error

        # Differences 2, -2 and 4 mm: RMS sqrt(8) mm, as the report's last line says.
        self.assertEqual("%f" % summary.rms_mm, "2.828427")
        self.assertTrue(qp.rms_agrees(report, summary))
        self.assertEqual(summary.compared, 3)
        self.assertAlmostEqual(summary.mean_mm, 4.0 / 3.0, places=9)
        self.assertAlmostEqual(summary.std_mm, math.sqrt(8.0 - 16.0 / 9.0), places=9)
        self.assertEqual((summary.min_mm, summary.min_ttai), (-2.0, T0 + 20))
        self.assertEqual((summary.max_mm, summary.max_ttai), (4.0, T0 + 60))
        self.assertEqual((summary.beyond_limit, summary.ssha_fills), (0, 1))

    def test_synthetic_report(self):
        for grid in (True, False):
            with self.subTest(micrometre_grid=grid):
                text, differences, skipped = synthetic_report(20000, seed=7, micrometre_grid=grid)
                report = qp.parse_report(text.splitlines())
                summary = qp.summarize(report)
                self.assertEqual(summary.compared, len(differences))
                self.assertEqual({r: len(t) for r, t in report.skipped.items()}, skipped)
                beyond = sum(1 for d in differences if abs(d) > 1.0)
                self.assertGreater(beyond, 0)
                self.assertEqual(summary.beyond_limit, beyond)
                self.assertEqual(len(report.flagged["altitude"]), beyond)
                self.assertEqual(report.ignored_lines, 0)
                if grid:
                    # The rows hold the differences exactly: the same RMS to the last digit.
                    self.assertEqual("%f" % summary.rms_mm, "%f" % report.reported_rms_mm)
                else:
                    # Each row is rounded to a micrometre, which bounds the RMS's change.
                    self.assertLessEqual(abs(summary.rms_mm - report.reported_rms_mm), 0.0005 + 0.0000005)
                self.assertTrue(qp.rms_agrees(report, summary))

    def test_rms_agreement_catches_damaged_reports(self):
        text, _, _ = synthetic_report(3000, seed=3, micrometre_grid=False)
        lines = text.splitlines()
        report = qp.parse_report(lines)
        reported = report.reported_rms_mm
        outlier_row = "%6d  " % next(row.index for row in report.rows if row.dalt > 1.0)
        cases = [
            ("RMS line off by 2 micrometres", lines[:-1] + [RMS_LINE % (reported + 0.002)], False),
            ("RMS line missing (truncated)", lines[:-1], None),
            ("the row beyond 1 m lost", [l for l in lines if not l.startswith(outlier_row)], False),
        ]
        for name, damaged, expected in cases:
            with self.subTest(name):
                report = qp.parse_report(damaged)
                self.assertIs(qp.rms_agrees(report, qp.summarize(report)), expected)

    def test_lines_that_are_no_part_of_a_report(self):
        row = ROW_FORMAT % (3, T0, 1.0, 2.0, 1336000.0, 1.0, 2.0, 1336000.001, 0.001, 0.1, 0.101)
        cases = [
            # (line, counts as row, counts as ignored)
            (row, 1, 0),
            (row.rstrip("\n") + "\r\n", 1, 0),           # written on another system
            (row.rsplit("  ", 1)[0] + "\n", 0, 1),       # ten columns
            (row.rstrip("\n") + "  1.000000\n", 0, 1),   # twelve columns
            (row.replace("0.001000", "0.00x000"), 0, 1),
            ("    -3" + row[6:], 0, 1),                   # negative index
            ("ERROR: Could not read file orbit.pos\n", 0, 1),
            ("WARNING: something quelmar never says at ttai = 1.000000\n", 0, 1),
            ("*** SUCCESS interpolating netCDF file. RMS of orbit difference = 1.0 mm\n", 0, 1),
            ("\n", 0, 0),
            ("   \t \n", 0, 0),
        ]
        for line, rows, ignored in cases:
            with self.subTest(line=line):
                report = qp.parse_report([line])
                self.assertEqual((len(report.rows), report.ignored_lines), (rows, ignored))
                self.assertEqual(report.skipped_count(), 0)

    def test_orbit_success_lines(self):
        # Each orbit reader's success line gives the record count; another format's is no part of a report.
        cases = [
            ("*** SUCCESS reading pos-vek file. 8641 records\n", 8641),
            ("*** SUCCESS reading SP3 file. 5406 records\n", 5406),
            ("*** SUCCESS reading EOF file. 60 records\n", 60),
            ("*** SUCCESS reading DORIS file. 1589 records\n", 1589),
            ("*** SUCCESS reading CPF file. 60 records\n", None),
        ]
        for line, records in cases:
            with self.subTest(line=line):
                report = qp.parse_report([line])
                self.assertEqual((report.orbit_records, report.ignored_lines), (records, int(records is None)))

    def test_empty_input(self):
        report = qp.parse_report([])
        self.assertFalse(report.recognised())
        summary = qp.summarize(report)
        self.assertEqual((summary.compared, summary.rms_mm), (0, 0.0))
        self.assertIsNone(qp.rms_agrees(report, summary))


def rows_report(differences_m, step_s=1.0):
    """A report of one row per difference (m), one epoch every step_s seconds, with its RMS line."""
    lines = [ROW_FORMAT % (i, T0 + i * step_s, 12.5, 123.5, 1336000.0, 12.5, 123.5, 1336000.0 + d, d, 0.1, 0.1 + d)
             for i, d in enumerate(differences_m)]
    return "".join(lines) + RMS_LINE % rms_line_mm(differences_m)


def packed(n, bias_m, seed):
    """n differences spread evenly over a 0.1 mm packing step around bias_m, printed to the micrometre."""
    rnd = random.Random(seed)
    return [round((bias_m + rnd.uniform(-0.00005, 0.00005)) * 1e6) / 1e6 for _ in range(n)]


class FigureFiguresTest(unittest.TestCase):
    """What the figure draws, from the functions that decide it."""

    def test_reference_lines_lie_around_zero_and_off_scale_ones_are_named(self):
        cases = [
            # (data low, high, rms (mm)), lines shown, legend notes
            ("no bias", (-0.05, 0.05, 0.03), {"zero", "+RMS", "−RMS"}, ["±1 m warning limit: off scale"]),
            ("bias of -1.5 mm", (-1.55, -1.45, 1.5), {"−RMS"},
             ["zero: off scale, above", "+RMS +1.500 mm: off scale, above", "±1 m warning limit: off scale"]),
            ("bias at the +1 m limit", (999.95, 1000.05, 1000.0), {"+RMS", "+1 m warning limit"},
             ["zero: off scale, below", "−RMS -1000.000 mm: off scale, below", "−1 m warning limit: off scale, below"]),
            ("spread to +-1.2 m", (-1200.0, 1200.0, 400.0), {"zero", "+RMS", "−RMS", "+1 m warning limit",
                                                          "−1 m warning limit"}, []),
        ]
        for name, (low, high, rms), shown, notes in cases:
            with self.subTest(name):
                view_low, view_high, lines = qp.reference_lines(low, high, rms, 1000.0)
                # The RMS lines are at +-RMS: around zero, whatever the mean.
                self.assertEqual({n: v for n, v, _ in lines}, {
                    "zero": 0.0, "+RMS": rms, "−RMS": -rms, "+1 m warning limit": 1000.0, "−1 m warning limit": -1000.0})
                self.assertEqual({n for n, _, s in lines if s}, shown)
                for n, value, s in lines:
                    self.assertEqual(view_low <= value <= view_high, s, n)
                self.assertEqual(qp.off_scale_notes(lines, view_low, rms), notes)

    def test_running_median_and_spread(self):
        import numpy as np
        # Two runs of a saw-tooth around 1 and 3, with a hole between them.
        t = np.concatenate([np.arange(0.0, 1000.0), np.arange(3000.0, 4000.0)])
        d = np.where(t < 2000.0, 1.0, 3.0) + (np.arange(t.size) % 11 - 5) * 0.1
        centre, median, low, high = qp.running_median(t, d, np, bins=40)
        real = np.isfinite(centre)
        self.assertEqual(int((~real).sum()), 1)  # one break, across the hole
        self.assertTrue(np.all(np.diff(centre[real]) > 0))
        self.assertTrue(np.allclose(median[real], np.where(centre[real] < 2000.0, 1.0, 3.0)))
        self.assertTrue(np.all((low[real] < median[real] - 0.2) & (high[real] > median[real] + 0.2)))
        self.assertTrue(np.all(high[real] - low[real] < 1.0))

    def test_spread_at_the_packing_step(self):
        rnd = random.Random(5)
        cases = [
            ("0.1 mm packing", packed(5000, 0.0, 1), 0.1),
            ("0.1 mm packing under a 1.5 m bias", packed(5000, -1.5, 2), 0.1),
            ("normal spread", [round(rnd.gauss(0.0, 0.00003) * 1e6) / 1e6 for _ in range(5000)], None),
            ("two levels", [-0.0015 + (0.0002 if i % 7 == 0 else 0.0) + rnd.uniform(-0.00005, 0.00005)
                            for i in range(5000)], None),
            ("too few epochs", packed(50, 0.0, 3), None),
            ("no spread", [0.001] * 500, None),
        ]
        for name, differences, step in cases:
            with self.subTest(name):
                report = qp.parse_report(rows_report(differences).splitlines())
                self.assertEqual(qp.packing_step_mm(report, qp.summarize(report)), step)


def svg_text(path):
    """The root element's tag and all the text of an SVG file (which must parse as XML)."""
    root = ElementTree.parse(path).getroot()
    return root.tag, "".join(root.itertext())


def image_kind(path):
    """'png', 'svg' or 'pdf' when the file is a well-formed start of that type, else None."""
    data = Path(path).read_bytes()
    if data.startswith(b"\x89PNG\r\n\x1a\n") and data[12:16] == b"IHDR" and data.endswith(b"IEND\xaeB`\x82"):
        return "png"
    if data.startswith(b"%PDF-") and data.rstrip().endswith(b"%%EOF"):
        return "pdf"
    try:
        if svg_text(path)[0] == "{http://www.w3.org/2000/svg}svg":
            return "svg"
    except ElementTree.ParseError:
        pass
    return None


class CommandLineTest(unittest.TestCase):

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = Path(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def run_tool(self, args, stdin=b""):
        """Runs the tool in the test's directory; returns (status, stdout, stderr)."""
        done = subprocess.run([str(TOOL)] + args, input=stdin, capture_output=True, cwd=self.dir)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def test_writes_each_image_type(self):
        for kind in ("png", "svg", "pdf", "PNG"):
            with self.subTest(kind):
                out = self.dir / ("plot." + kind)
                self.assertEqual(self.run_tool(["-o", str(out), str(SMALL_REPORT)]), (0, "", ""))
                self.assertEqual(image_kind(out), kind.lower())
        # The figure states what the tool computed.
        _, text = svg_text(self.dir / "plot.svg")
        self.assertIn("quelmar report: small_report.txt", text)
        self.assertIn("3 epochs compared, 5 skipped — mean 1.33 mm, RMS 2.83 mm", text)
        self.assertIn("2.828427 mm", text)
        self.assertIn("±1 m warning limit: off scale", text)
        for label in ("before orbit start (1)", "after orbit end (1)", "orbit gap (1)",
                      "interpolation failed (1)", "altitude missing (1)"):
            self.assertIn(label, text)

    def test_large_report(self):
        text, _, _ = synthetic_report(20000, seed=11, micrometre_grid=False)
        (self.dir / "large.txt").write_text(text)
        self.assertEqual(self.run_tool(["--output", "large.svg", "large.txt"]), (0, "", ""))
        kind = image_kind(self.dir / "large.svg")
        self.assertEqual(kind, "svg")
        _, svg = svg_text(self.dir / "large.svg")
        self.assertIn("±1 m warning limit", svg)
        self.assertNotIn("off scale", svg)

    def test_dense_biased_report(self):
        # 12000 epochs at 20 Hz, 1.5 m low, spread over a 0.1 mm packing step.
        (self.dir / "dense.txt").write_text(rows_report(packed(12000, -1.5, 4), step_s=0.05))
        self.assertEqual(self.run_tool(["-o", "dense.svg", "dense.txt"]), (0, "", ""))
        _, text = svg_text(self.dir / "dense.svg")
        for says in ("running median", "spread, 16–84 % of each of 400 spans", "zero: off scale, above",
                     "−RMS -1500.000 mm", "+RMS +1500.000 mm: off scale, above",
                     "is that of the product's altitude packing step of about 0.1 mm"):
            self.assertIn(says, text)
        # Tick labels are plain mm: no offset such as "−1.5e3" or "+1.5e3" above the axis.
        self.assertNotRegex(text, r"\de[+−-]?\d")
        self.assertIn("−1500.04", text)

    def test_reads_standard_input(self):
        for args in ([], ["-"]):
            with self.subTest(args=args):
                out = self.dir / "stdin.svg"
                result = self.run_tool(["-o", str(out)] + args, stdin=SMALL_REPORT.read_bytes())
                self.assertEqual(result, (0, "", ""))
                _, text = svg_text(out)
                self.assertIn("quelmar report: standard input", text)
                self.assertIn("RMS 2.83 mm", text)

    def test_reports_without_rows_still_give_an_image(self):
        no_rows = (RECORDS_LINE % 5 + SKIP_LINES["before"] % T0 + SKIP_LINES["after"] % (T0 + 9)
                   + RMS_LINE % 0.0)
        out = self.dir / "empty.svg"
        self.assertEqual(self.run_tool(["-o", str(out)], stdin=no_rows.encode()), (0, "", ""))
        self.assertEqual(image_kind(out), "svg")
        self.assertIn("No epochs were compared", svg_text(out)[1])

    def test_estimates_keep_significant_figures(self):
        # A clean day's bias is small, not zero: "0.000" would hide it.
        self.assertEqual([qp.significant(x) for x in (5.515350750537936e-05, -0.000872, 2.8284271, 1500.04)],
                         ["0.0000552", "-0.000872", "2.83", "1500"])

    def test_input_that_is_no_report_is_refused(self):
        # An orbit file (its lines begin with a digit, as rows do), a crash's
        # message, nothing at all: status 1 and no image.
        orbit = "2016-05-16 12:00:00.000000 516672000 0.000000 -4512.345678901 1234.567890123 5678.901234567\n" * 3
        refused = ("quelmar-plot: standard input holds no quelmar report (no table row, warning or success "
                   "line): no image written\n")
        for name, text in [("an orbit file", orbit), ("a crash", "Segmentation fault\n"), ("empty input", "")]:
            with self.subTest(name):
                out = self.dir / "none.svg"
                self.assertEqual(self.run_tool(["-o", str(out)], stdin=text.encode()), (1, "", refused))
                self.assertFalse(out.exists())

    def test_errors(self):
        (self.dir / "folder").mkdir()
        report = str(SMALL_REPORT)
        cases = [
            (["-o", "plot.jpg", report], 2,
             "quelmar-plot: cannot tell the image type of plot.jpg: its name must end in .png, .svg or .pdf\n"),
            (["-o", "plot", report], 2,
             "quelmar-plot: cannot tell the image type of plot: its name must end in .png, .svg or .pdf\n"),
            (["-o", "plot.png", "missing.txt"], 1, "quelmar-plot: cannot read missing.txt: No such file or directory\n"),
            (["-o", "plot.png", "folder"], 1, "quelmar-plot: cannot read folder: Is a directory\n"),
            (["-o", "nowhere/plot.png", report], 1,
             "quelmar-plot: cannot write nowhere/plot.png: No such file or directory\n"),
            ([report], 2, "usage: quelmar-plot [-h] -o OUTPUT [--title TITLE] [--summary FILE] [--pair N]\n"
                          "                    [report]\n"
                          "quelmar-plot: error: the following arguments are required: -o/--output\n"),
        ]
        for args, status, err in cases:
            with self.subTest(args=args):
                self.assertEqual(self.run_tool(args), (status, "", err))
                self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["folder"])


@unittest.skipUnless(os.environ.get("QUELMAR_EXE") and os.environ.get("QUELMAR_SAMPLEGEN"),
                     "needs QUELMAR_EXE and QUELMAR_SAMPLEGEN (set by ctest)")
class RealReportTest(unittest.TestCase):
    """quelmar's own report on generated sample files, read by the tool."""

    def test_report_of_quelmar(self):
        with tempfile.TemporaryDirectory() as tmp:
            orbit, product = os.path.join(tmp, "orbit.pos"), os.path.join(tmp, "product.nc")
            # Two hours of orbit with a 300 s hole; half an hour of 1 Hz product
            # across the hole, and 4 epochs beyond each end of the orbit.
            subprocess.run([os.environ["QUELMAR_SAMPLEGEN"], "--orbit", orbit, "--product", product,
                            "--orbit-duration", "7200", "--product-start", "600", "--product-duration", "1800",
                            "--gap-start", "1500", "--gap-duration", "300", "--outside", "4", "--bias", "0.002"],
                           check=True, capture_output=True)
            run = subprocess.run([os.environ["QUELMAR_EXE"], "-posvek", orbit, "-netcdf", product],
                                 check=True, capture_output=True)
            report = qp.parse_report(run.stdout.decode().splitlines())
            summary = qp.summarize(report)
            self.assertEqual(report.ignored_lines, 0)
            self.assertEqual((report.rms_lines, report.orbit_records), (1, 691))
            self.assertTrue(qp.rms_agrees(report, summary))
            self.assertEqual({r: len(t) for r, t in report.skipped.items() if t},
                             {"before": 4, "after": 4, "gap": report.skipped_count() - 8})
            self.assertGreater(len(report.skipped["gap"]), 300)
            self.assertEqual(summary.compared + report.skipped_count(), 1808)
            indices = [row.index for row in report.rows]
            self.assertEqual(indices, sorted(set(indices)))
            self.assertTrue(0 <= indices[0] and indices[-1] < 1808)
            self.assertAlmostEqual(summary.mean_mm, -2.0, delta=0.01)

            plot = subprocess.run([str(TOOL), "-o", os.path.join(tmp, "report.png")], input=run.stdout,
                                  capture_output=True)
            self.assertEqual((plot.returncode, plot.stdout, plot.stderr), (0, b"", b""))
            self.assertEqual(image_kind(os.path.join(tmp, "report.png")), "png")

    def test_reports_along_sp3_and_eof_orbits(self):
        # quelmar's reports on products along the SP3 and EOF fixtures: every line is read, and
        # the picture's figures give the orbit's records.
        fixtures = HERE.parent / "fixtures"
        for option, orbit, records in (("sp3", fixtures / "sp3" / "ja2_tai_20min.sp3", 20),
                                       ("eof", fixtures / "eof" / "s1a_resorb_10min.EOF", 60)):
            with self.subTest(option), tempfile.TemporaryDirectory() as tmp:
                product = os.path.join(tmp, "product.nc")
                subprocess.run([os.environ["QUELMAR_SAMPLEGEN"], "--" + option, str(orbit), "--product", product],
                               check=True, capture_output=True)
                run = subprocess.run([os.environ["QUELMAR_EXE"], "-" + option, str(orbit), "-netcdf", product],
                                     check=True, capture_output=True, text=True)
                report = qp.parse_report(run.stdout.splitlines())
                self.assertEqual((report.ignored_lines, report.orbit_records), (0, records))
                figures = qp._figures_text(report, qp.summarize(report), *qp._time_axis(report))
                self.assertIn("orbit records     %d" % records, figures.splitlines())

