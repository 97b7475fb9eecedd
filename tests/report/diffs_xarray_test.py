#!/usr/bin/python3
"""The -diffs file as its users read it, and the estimates on generated faults.

Usage: diffs_xarray_test.py QUELMAR SAMPLEGEN

Generates one-hour 1 Hz products (error-free with skipped epochs, tags 100
microseconds late, a 25 mm radial bias), runs quelmar with -summary and
-diffs on each, and checks that xarray decodes the file (time, fills, flags),
that its values equal the report's columns to the printed precision on every
compared epoch, and that the estimates find the faults.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import h5py
import numpy as np
import pandas as pd
import xarray as xr

QUELMAR, SAMPLEGEN = sys.argv[1], sys.argv[2]
HOUR = ["--product-start", "21600", "--product-duration", "3600"]
CASES = {
    # Epochs before and after the orbit and across a hole in it, as well.
    "error_free": HOUR + ["--outside", "3", "--gap-start", "23000", "--gap-duration", "60"],
    "late_100us": HOUR + ["--late-us", "100"],
    "radial_25mm": HOUR + ["--radial-bias-mm", "25"],
    # 2016-12-31 23:50 to 2017-01-01 00:10 GPS time, across the leap second
    # 2016-12-31 23:59:60 UTC, at 10 Hz.
    "leap_second": ["--date", "2016-12-31", "--orbit-duration", "172800", "--rate", "10",
                    "--product-start", "85800", "--product-duration", "1200"],
}
STATUS = ["compared", "before_orbit", "after_orbit", "orbit_gap", "interpolation_failed", "altitude_missing"]


def run_case(work, name, options):
    orbit, product = work / f"{name}.pos", work / f"{name}.nc"
    subprocess.run([SAMPLEGEN, "--orbit", orbit, "--product", product] + options, check=True,
                   stdout=subprocess.DEVNULL)
    diffs, summary = work / f"{name}.diffs.nc", work / f"{name}.json"
    report = subprocess.run([QUELMAR, "-posvek", orbit, "-netcdf", product, "-summary", summary, "-diffs", diffs],
                            check=True, capture_output=True, text=True).stdout
    # The same file with its chunks written through HDF5's own filters.
    filtered = work / f"{name}.filtered.nc"
    subprocess.run([QUELMAR, "-posvek", orbit, "-netcdf", product, "-diffs", filtered], check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, QUELMAR_DIFFS_THROUGH_FILTERS="1"))
    return report, json.loads(summary.read_text()), diffs, filtered


def report_rows(report):
    """The report's rows as lists of their 11 column texts."""
    rows = []
    for line in report.splitlines():
        fields = line.split()
        if len(fields) == 11 and fields[0].isdigit():
            rows.append(fields)
    return rows


class DiffsFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work_dir = tempfile.TemporaryDirectory()
        work = Path(cls.work_dir.name)
        cls.runs = {name: run_case(work, name, options) for name, options in CASES.items()}

    @classmethod
    def tearDownClass(cls):
        cls.work_dir.cleanup()

    def test_xarray_decodes_time_fills_flags_and_matches_the_report(self):
        report, summary, diffs, _ = self.runs["error_free"]
        with xr.open_dataset(diffs) as ds:
            self.assertEqual(ds.attrs["Conventions"], "CF-1.8")
            self.assertTrue(ds.attrs["source"].startswith("quelmar "))
            self.assertIn(" -diffs ", ds.attrs["history"])
            self.assertEqual(ds.attrs["ellipsoid_semi_major_axis"], 6378137.0)
            # Time: decoded to dates, the raw TAI seconds kept in the encoding.
            self.assertEqual(ds.time_tai.dtype, np.dtype("datetime64[ns]"))
            self.assertEqual(ds.time_tai.encoding["units"], "seconds since 2000-01-01 00:00:00.0")
            self.assertIn("TAI", ds.time_tai.attrs["comment"])
            n = summary["epochs"]["product"]
            self.assertEqual(ds.sizes["time"], n)

            # Flags: every status by its meaning, counted as the summary counts them.
            meanings = ds.epoch_status.attrs["flag_meanings"].split()
            self.assertEqual(meanings, STATUS)
            self.assertEqual(list(ds.epoch_status.attrs["flag_values"]), list(range(6)))
            status = ds.epoch_status.values
            counts = {meaning: int(np.sum(status == value))
                      for meaning, value in zip(meanings, ds.epoch_status.attrs["flag_values"])}
            self.assertEqual(counts["compared"], summary["epochs"]["compared"])
            for reason, count in summary["epochs"]["skipped"].items():
                self.assertEqual(counts[reason], count, reason)
            self.assertGreater(counts["before_orbit"], 0)
            self.assertGreater(counts["orbit_gap"], 0)
            masks = dict(zip(ds.warnings.attrs["flag_meanings"].split(), ds.warnings.attrs["flag_masks"]))
            for meaning, key in [("latitude_differs", "latitude"), ("longitude_differs", "longitude"),
                                 ("altitude_differs", "altitude")]:
                self.assertEqual(int(np.sum(ds.warnings.values & masks[meaning] != 0)), summary["warnings"][key])

            # Fills: NaN wherever the epoch was skipped or the report has its marker.
            compared = status == 0
            for name in ["product_latitude", "product_altitude", "orbit_height", "altitude_difference",
                         "radial_difference", "along_track_difference"]:
                self.assertTrue(np.all(np.isnan(ds[name].values[~compared])), name)
                self.assertFalse(np.any(np.isnan(ds[name].values[compared])), name)
            no_ssha = compared & np.isnan(ds.ssha.values)
            self.assertEqual(int(np.sum(no_ssha)), summary["ssha_fills"])
            self.assertTrue(np.all(np.isnan(ds.corrected_ssha.values[no_ssha])))

            # Every compared epoch against its report row, to the printed precision.
            rows = report_rows(report)
            self.assertEqual(len(rows), counts["compared"])
            index = np.array([int(r[0]) for r in rows])
            self.assertTrue(np.all(compared[index]))
            columns = [(1, "time_tai", None), (2, "product_latitude", "%.6f"), (4, "product_altitude", "%.3f"),
                       (7, "orbit_height", "%.3f"), (8, "altitude_difference", "%.6f")]
            raw_time = ds.time_tai.values[index]
            for column, name, fmt in columns:
                if name == "time_tai":
                    seconds = (raw_time - np.datetime64("2000-01-01T00:00:00")) / np.timedelta64(1, "ns") / 1e9
                    for row, value in zip(rows, seconds):
                        self.assertAlmostEqual(value, float(row[1]), delta=5e-7)
                    continue
                values = ds[name].values[index]
                mismatches = [(row[0], row[column], fmt % v) for row, v in zip(rows, values) if fmt % v != row[column]]
                self.assertEqual(mismatches, [], name)

    def test_time_decodes_to_utc_dates_and_selects_by_date(self):
        # An ordinary day: UTC is TAI less 37 s; a minute's 60 epochs by its date.
        _, _, diffs, _ = self.runs["error_free"]
        with xr.open_dataset(diffs) as ds:
            self.assertIn("time", ds.coords)
            self.assertEqual(ds.time.dtype, np.dtype("datetime64[ns]"))
            self.assertEqual(ds.time.encoding["units"], "seconds since 2000-01-01 00:00:00")
            self.assertIn("time_tai", ds.time.attrs["comment"])
            self.assertFalse(np.any(np.isnat(ds.time.values)))
            self.assertTrue(np.all(ds.time_tai.values - ds.time.values == np.timedelta64(37, "s")))
            minute = ds.sel(time="2024-03-01T06:30")
            self.assertEqual(minute.sizes["time"], 60)
            self.assertEqual(str(minute.time.values[0])[:19], "2024-03-01T06:30:00")
        # Across the leap second: 36 s before it, 37 s after, and its ten
        # epochs (23:59:60 UTC, which the dates cannot name) without a date.
        _, _, diffs, _ = self.runs["leap_second"]
        with xr.open_dataset(diffs) as ds:
            self.assertEqual(ds.time.dtype, np.dtype("datetime64[ns]"))
            times, tai = ds.time.values, ds.time_tai.values
            unnamed = np.isnat(times)
            self.assertEqual(int(np.sum(unnamed)), 10)
            # 23:59:60 UTC is 00:00:36 TAI; 00:00:00 UTC is 00:00:37 TAI.
            step_tai = np.datetime64("2017-01-01T00:00:37", "ns")
            self.assertTrue(np.all(tai[unnamed] >= step_tai - np.timedelta64(1, "s")))
            self.assertTrue(np.all(tai[unnamed] < step_tai))
            offsets = tai[~unnamed] - times[~unnamed]
            before = tai[~unnamed] < step_tai
            self.assertTrue(np.all(offsets[before] == np.timedelta64(36, "s")))
            self.assertTrue(np.all(offsets[~before] == np.timedelta64(37, "s")))
            self.assertGreater(int(np.sum(before)), 0)
            self.assertGreater(int(np.sum(~before)), 0)
            self.assertEqual(ds.sel(time="2016-12-31T23:59:59").sizes["time"], 10)
            self.assertEqual(ds.sel(time="2017-01-01T00:00").sizes["time"], 600)
            # Dates without a value leave the index unsorted for pandas, which
            # then refuses a slice of dates; once they are left out, it takes one.
            with self.assertRaises(KeyError):
                ds.sel(time=slice("2017-01-01T00:00:00", "2017-01-01T00:00:00.95"))
            named = ds.isel(time=ds.time.notnull())
            self.assertEqual(named.sizes["time"], ds.sizes["time"] - 10)
            first = named.sel(time=slice("2017-01-01T00:00:00", "2017-01-01T00:00:00.95"))
            self.assertEqual(first.sizes["time"], 10)
            self.assertTrue(np.all(first.time_tai.values - first.time.values == np.timedelta64(37, "s")))

    def test_h5py_reads_the_standard_filters_and_the_same_values(self):
        # Each variable is declared with HDF5's shuffle and deflate, and its
        # chunks decode to the values HDF5's own filters store.
        for name, (_, _, diffs, filtered) in self.runs.items():
            with h5py.File(diffs, "r") as made, h5py.File(filtered, "r") as reference:
                variables = [k for k in made if isinstance(made[k], h5py.Dataset)]
                self.assertIn("time", variables)
                self.assertEqual(len(variables), 17)
                for v in variables:
                    self.assertTrue(made[v].shuffle, (name, v))
                    self.assertEqual(made[v].compression, "gzip", (name, v))
                    self.assertEqual(made[v][:].tobytes(), reference[v][:].tobytes(), (name, v))

    def test_estimates_find_the_faults(self):
        figures = {}
        for name, (_, summary, diffs, _) in self.runs.items():
            e = summary["estimates"]
            with xr.open_dataset(diffs) as ds:
                # The same figures as global attributes of the file.
                self.assertEqual(ds.attrs["time_tag_bias_us"], e["time_tag_bias_us"]["value"])
                self.assertEqual(ds.attrs["radial_bias_mm_standard_error"], e["radial_bias_mm"]["standard_error"])
                self.assertEqual(ds.attrs["along_track_residual_mm_epochs"], e["along_track_residual_mm"]["epochs"])
            self.assertEqual(e["radial_bias_mm"]["epochs"], summary["epochs"]["compared"])
            figures[name] = (e["time_tag_bias_us"], e["radial_bias_mm"])
        dt, radial = figures["late_100us"]
        self.assertLessEqual(abs(dt["value"] - 100.0), 2.0)
        dt, radial = figures["radial_25mm"]
        self.assertLessEqual(abs(radial["value"] - 25.0), 0.05)
        self.assertLessEqual(abs(dt["value"]), 2.0)
        dt, radial = figures["error_free"]
        self.assertLessEqual(abs(dt["value"]), 2.0)
        # Within the altitude's packing noise: half its 0.1 mm step, and a few standard errors.
        self.assertLessEqual(abs(radial["value"]), 0.05)
        self.assertLessEqual(abs(radial["value"]), 4.0 * radial["standard_error"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
