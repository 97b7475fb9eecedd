#!/usr/bin/python3
"""quelmar on real products of the Sentinel-3 and Jason layouts, end to end.

For each cut of a real product (tests/fixtures/product), at 1 Hz and 20 Hz:
- an orbit is made through the product's own 20 Hz positions (every tenth
  valid epoch, its time converted to GPS) as a pos_vek file by
  tests/support/orbit_through_product.py, which also decodes the products
  for this test: the 1 Hz epochs
  of these passes lie too irregularly for an orbit of every tenth of them
  to have a window without a hole;
- the product is rewritten in the grouped layout by a small writer of this
  file: the same packed integers and packing attributes, the epochs converted
  to TAI, 20 Hz variables flattened in storage order;
- quelmar must print the same report, byte for byte, with the same status,
  on the native product and on the rewritten one;
- every printed row's index, ttai, latitude, longitude and altitude must be
  the product's own decoded values (the epochs in TAI);
- an orbit whose epochs are 150 us late must give a time-tag bias of
  -150 +- 5 us in the summary.

The TAI - UTC of each product's dates comes from the IERS list of Debian's
tzdata, read by orbit_through_product.py apart from quelmar's own table.

Run by ctest with QUELMAR_EXE naming the executable.
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import netCDF4
import numpy as np

HERE = Path(__file__).resolve().parent
FIXTURES = HERE.parent / "fixtures" / "product"
sys.path.insert(0, str(HERE.parent / "support"))
from orbit_through_product import S_PER_US, Product, write_orbit  # noqa: E402

QUELMAR = os.environ.get("QUELMAR_EXE", "quelmar")

ORBIT_EVERY = 10  # every tenth valid epoch makes an orbit record
ORBIT_RATE = 20  # of the 20 Hz positions
LATE_ORBIT_US = 150.0

# name, fixture, layout, rate.
CASES = [
    ("sentinel3_1hz", "s3a_sr_2_wat_cut.nc", "sentinel3", 1),
    ("sentinel3_20hz", "s3a_sr_2_wat_cut.nc", "sentinel3", 20),
    ("jason_1hz", "ja1_gdr_e_cut.nc", "jason", 1),
    ("jason_20hz", "ja1_gdr_e_cut.nc", "jason", 20),
]


def write_grouped(product, rate, path):
    """The product in the grouped layout at `rate`, with the same packed values."""
    with netCDF4.Dataset(path, "w", format="NETCDF4") as nc:
        nc.ellipsoid_semi_major_axis, nc.ellipsoid_flattening = product.ellipsoid
        data = nc.createGroup("data_01" if rate == 1 else "data_20")
        band = data.createGroup("ku")
        data.createDimension("time", len(product.ttai))
        t = data.createVariable("time_tai", "f8", ("time",))
        t.units = "seconds since 2000-01-01 00:00:00"
        t[:] = product.ttai
        for role in ("latitude", "longitude", "altitude", "ssha"):
            if role in product.variables:
                values, attributes = product.variables[role]
            else:  # a rate without ssha: every value the fill value
                values, attributes = np.full(len(product.ttai), 32767, np.int16), {"_FillValue": np.int16(32767),
                                                                                   "scale_factor": 1.0}
            group = band if role == "ssha" else data
            v = group.createVariable(role, values.dtype, ("time",), fill_value=attributes.get("_FillValue", False))
            v.set_auto_maskandscale(False)
            for name in ("scale_factor", "add_offset"):
                if name in attributes:
                    v.setncattr(name, attributes[name])
            v[:] = values


def quelmar(*args, cwd):
    return subprocess.run([QUELMAR, *args], cwd=cwd, capture_output=True, text=True)


class RealLayouts(unittest.TestCase):
    def test_native_and_rewritten_products_give_the_same_report(self):
        for name, fixture, layout, rate in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                product = Product(FIXTURES / fixture, layout, rate)
                write_grouped(product, rate, Path(d) / "grouped.nc")
                write_orbit(Product(FIXTURES / fixture, layout, ORBIT_RATE), Path(d) / "orbit.pos", ORBIT_EVERY)
                rate_args = ["-rate", str(rate)]
                native = quelmar("-posvek", "orbit.pos", "-netcdf", str(FIXTURES / fixture), *rate_args,
                                 "-summary", "native.json", cwd=d)
                grouped = quelmar("-posvek", "orbit.pos", "-netcdf", "grouped.nc", *rate_args, cwd=d)
                self.assertEqual(native.returncode, 0, native.stderr)
                self.assertEqual(native.stdout, grouped.stdout)
                self.assertEqual(native.stderr, grouped.stderr)
                self.assertEqual(native.returncode, grouped.returncode)

                rows = [line.split() for line in native.stdout.splitlines()
                        if line[:1] == " " or line[:1].isdigit()]
                print("%s: %d epochs, %d rows, status %d" % (name, len(product.ttai), len(rows), native.returncode))
                self.assertGreater(len(rows), len(product.ttai) // 2)
                lat, lon, alt = (product.decoded(r) for r in ("latitude", "longitude", "altitude"))
                for row in rows:
                    k = int(row[0])
                    self.assertEqual(row[1], "%.6f" % product.ttai[k])
                    self.assertEqual(row[2:5], ["%.6f" % lat[k], "%.6f" % lon[k], "%.3f" % alt[k]])

                summary = json.loads((Path(d) / "native.json").read_text())
                self.assertEqual(summary["product"]["layout"], layout)
                self.assertEqual(summary["product"]["rate_hz"], rate)
                self.assertEqual(summary["product"]["time_scale"], "UTC")
                self.assertEqual(summary["product"]["ssha"], "ssha" in product.variables)
                self.assertEqual(summary["ellipsoid"]["semi_major_axis_m"], product.ellipsoid[0])

    def test_an_orbit_late_by_150_us_shows_as_a_time_tag_bias(self):
        # The bias against the orbit on time is the product's own: Jason-1's
        # 1 Hz positions lie some 12 us off its 20 Hz ones, of which the
        # orbit is made. The late orbit must move it by -150 us.
        for name, fixture, layout, rate in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                orbit = Product(FIXTURES / fixture, layout, ORBIT_RATE)
                biases = []
                for late_us in (0.0, LATE_ORBIT_US):
                    write_orbit(orbit, Path(d) / "orbit.pos", ORBIT_EVERY, late_s=late_us * S_PER_US)
                    run = quelmar("-posvek", "orbit.pos", "-netcdf", str(FIXTURES / fixture), "-rate", str(rate),
                                  "-summary", "run.json", cwd=d)
                    self.assertEqual(run.returncode, 0, run.stderr)
                    biases.append(json.loads((Path(d) / "run.json").read_text())["estimates"]["time_tag_bias_us"])
                on_time, late = biases
                print("%s: time-tag bias %.2f +- %.2f us on time, %.2f +- %.2f us late, over %d epochs"
                      % (name, on_time["value"], on_time["standard_error"], late["value"], late["standard_error"],
                         late["epochs"]))
                self.assertLess(abs(on_time["value"]), 15.0)
                self.assertAlmostEqual(late["value"] - on_time["value"], -LATE_ORBIT_US, delta=5.0)
                if rate == 20:  # the orbit is made of the same positions
                    self.assertAlmostEqual(late["value"], -LATE_ORBIT_US, delta=5.0)


if __name__ == "__main__":
    unittest.main()
