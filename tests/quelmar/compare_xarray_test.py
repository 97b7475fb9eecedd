#!/usr/bin/python3
"""The comparison's -diffs file and summary as their users read them.

Usage: compare_xarray_test.py QUELMAR SAMPLEGEN

Generates a 10 Hz product across the leap second 2016-12-31 23:59:60 UTC and
the orbit it comes from, with a hole in the orbit; compares the product (the
reference) with the orbit, and checks that xarray decodes the -diffs file
(UTC times with the leap second's epochs unnamed, fills and flags where the
hole skips epochs), that its values are the report's rows to the printed
precision, that its RMS figures and the summary's agree with the rows, and
that the summary's UTC days split the epochs as the dates do.
"""
import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import numpy as np
import xarray as xr

QUELMAR, SAMPLEGEN = sys.argv[1], sys.argv[2]
STATUS = ["compared", "before_other", "after_other", "other_gap", "reference_gap", "not_interpolated"]
COMPONENTS = ["radial", "along_track", "cross_track", "3d"]
VARIABLES = ["radial_difference", "along_track_difference", "cross_track_difference", "position_difference"]


class CompareFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        work = Path(cls.work.name)
        orbit, product = work / "o.pos", work / "p.nc"
        subprocess.run([SAMPLEGEN, "--orbit", orbit, "--product", product, "--date", "2016-12-31",
                        "--orbit-duration", "172800", "--rate", "10", "--product-start", "85800",
                        "--product-duration", "1200", "--gap-start", "86300", "--gap-duration", "60"],
                       check=True, stdout=subprocess.DEVNULL)
        diffs, summary = work / "d.nc", work / "s.json"
        run = subprocess.run([QUELMAR, "--compare", product, orbit, "-summary", summary, "-diffs", diffs],
                             check=True, capture_output=True, text=True)
        cls.rows = np.array([[float(v) for v in line.split()] for line in run.stdout.splitlines()
                             if not line.startswith("***")])
        cls.last_line = run.stdout.splitlines()[-1]
        cls.summary = json.loads(summary.read_text())
        cls.diffs = xr.open_dataset(diffs)
        cls.raw = xr.open_dataset(diffs, decode_times=False)  # time_tai as its seconds

    @classmethod
    def tearDownClass(cls):
        cls.diffs.close()
        cls.raw.close()
        cls.work.cleanup()

    def test_every_epoch_with_its_status(self):
        d = self.diffs
        self.assertEqual(d.sizes["pair"], 1)
        self.assertEqual(d.sizes["time"], self.summary["pairs"][0]["epochs"]["reference"])
        status = d.comparison_status.isel(pair=0).values
        meanings = d.comparison_status.attrs["flag_meanings"].split()
        self.assertEqual(meanings, STATUS)
        counts = {name: int((status == value).sum()) for value, name in zip(d.comparison_status.flag_values, meanings)}
        pair = self.summary["pairs"][0]
        self.assertEqual(counts["compared"], pair["epochs"]["compared"])
        for name in STATUS[1:]:
            self.assertEqual(counts[name], pair["epochs"]["skipped"][name], name)
        self.assertGreater(counts["other_gap"], 500)  # the hole's minute at 10 Hz, and the windows around it
        compared = status == 0
        for variable in VARIABLES + ["argument_of_latitude"]:
            values = d[variable].isel(pair=0).values
            self.assertTrue(np.isnan(values[~compared]).all(), variable)
            self.assertFalse(np.isnan(values[compared]).any(), variable)

    def test_values_are_the_report_rows(self):
        d = self.diffs
        compared = d.comparison_status.isel(pair=0).values == 0
        np.testing.assert_array_equal(d.epoch_index.values[compared], self.rows[:, 0])
        np.testing.assert_allclose(self.raw.time_tai.values[compared], self.rows[:, 1], rtol=0, atol=5e-7)
        for k, variable in enumerate(VARIABLES):
            np.testing.assert_allclose(d[variable].isel(pair=0).values[compared], self.rows[:, 2 + k], rtol=0,
                                       atol=5e-7, err_msg=variable)
        u = d.argument_of_latitude.isel(pair=0).values[compared]
        self.assertTrue(((u >= 0) & (u < 360)).all())

    def test_utc_times_leave_the_leap_second_unnamed(self):
        times = self.diffs.time.values
        self.assertEqual(int(np.isnat(times).sum()), 10)  # 23:59:60 at 10 Hz
        named = times[~np.isnat(times)]
        self.assertEqual(str(named[0])[:19], "2016-12-31T23:49:43")  # 23:50:00 GPS
        self.assertTrue((np.diff(named) > np.timedelta64(0)).all())

    def test_figures_agree_with_the_rows(self):
        pair = self.summary["pairs"][0]
        for k, (component, rms_variable) in enumerate(zip(COMPONENTS, ["radial_rms", "along_track_rms",
                                                                       "cross_track_rms", "position_rms"])):
            values = self.rows[:, 2 + k] * 1000
            figures = pair["difference_mm"][component]
            self.assertEqual(figures["count"], len(values))
            self.assertAlmostEqual(figures["rms"], np.sqrt(np.mean(values ** 2)), delta=5e-4)
            self.assertAlmostEqual(figures["minimum"], values.min(), delta=5e-4)
            self.assertAlmostEqual(figures["maximum"], values.max(), delta=5e-4)
            self.assertEqual(float(self.diffs[rms_variable].values[0]), figures["rms"])
            self.assertIn(f"{'3-D' if component == '3d' else component.replace('_', '-')} = "
                          f"{figures['rms']:f} mm", self.last_line)
        # The days: the leap second's epochs count in the day it ends.
        days = pair["days"]
        self.assertEqual([day["date"] for day in days], ["2016-12-31", "2017-01-01"])
        self.assertEqual(sum(day["difference_mm"]["radial"]["count"] for day in days), pair["epochs"]["compared"])
        first_day = self.rows[:, 1] < 6210 * 86400.0 + 37  # TAI of 2017-01-01T00:00:00Z: UTC + 37 s
        self.assertEqual(days[0]["difference_mm"]["radial"]["count"], int(first_day.sum()))

    def test_sources_are_named(self):
        d = self.diffs
        self.assertEqual(list(d.source_format.values), ["product", "posvek"])
        self.assertEqual(int(d.pair_source.values[0]), 2)
        self.assertEqual(d.attrs["Conventions"], "CF-1.8")
        self.assertEqual(d.attrs["frame"], "earth-fixed")
        sources = self.summary["sources"]
        self.assertEqual(sources[0]["product"]["rate_hz"], 1)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
