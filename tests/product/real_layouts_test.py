#!/usr/bin/python3
"""quelmar on real products of the Sentinel-3 and Jason layouts, end to end.

For each cut of a real product (tests/fixtures/product), at 1 Hz and 20 Hz:
- an orbit is made through the product's own 20 Hz positions (every tenth
  valid epoch, its time converted to GPS) as a pos_vek file: the 1 Hz epochs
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

The TAI - UTC of each product's dates is written here from the IERS list
(32 s in 2002, 37 s since 2017), apart from quelmar's own table.

Run by ctest with QUELMAR_EXE naming the executable.
"""

import json
import math
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

import netCDF4
import numpy as np

HERE = Path(__file__).resolve().parent
FIXTURES = HERE.parent / "fixtures" / "product"
QUELMAR = os.environ.get("QUELMAR_EXE", "quelmar")

TAI_MINUS_GPS = 19.0
NOON = 43200.0
ORBIT_EVERY = 10  # every tenth valid epoch makes an orbit record
LATE_ORBIT_US = 150.0

# The variables (time, latitude, longitude, altitude, ssha or None) of each rate.
S3_1HZ = ("time_01", "lat_01", "lon_01", "alt_01", "ssha_01_ku")
S3_20HZ = ("time_20_ku", "lat_20_ku", "lon_20_ku", "alt_20_ku", "ssha_20_ku")
JA_1HZ = ("time", "lat", "lon", "alt", "ssha")
JA_20HZ = ("time_20hz", "lat_20hz", "lon_20hz", "alt_20hz", None)

# name, fixture, rate, TAI - UTC over the product, the rate's variables, the
# 20 Hz variables the orbit is made of, and the ellipsoid attribute.
CASES = [
    ("sentinel3_1hz", "s3a_sr_2_wat_cut.nc", 1, 37.0, S3_1HZ, S3_20HZ, "semi_major_ellipsoid_axis"),
    ("sentinel3_20hz", "s3a_sr_2_wat_cut.nc", 20, 37.0, S3_20HZ, S3_20HZ, "semi_major_ellipsoid_axis"),
    ("jason_1hz", "ja1_gdr_e_cut.nc", 1, 32.0, JA_1HZ, JA_20HZ, "ellipsoid_axis"),
    ("jason_20hz", "ja1_gdr_e_cut.nc", 20, 32.0, JA_20HZ, JA_20HZ, "ellipsoid_axis"),
]

PACKING = ("scale_factor", "add_offset", "_FillValue")


class Product:
    """The native product's values as stored, flattened in storage order."""

    def __init__(self, path, names, axis_attribute, tai_minus_utc):
        with netCDF4.Dataset(path) as nc:
            nc.set_auto_maskandscale(False)
            self.variables = {}
            for role, name in zip(("time", "latitude", "longitude", "altitude", "ssha"), names):
                if name is None:
                    continue
                v = nc[name]
                self.variables[role] = (np.asarray(v[:]).ravel(),
                                        {a: v.getncattr(a) for a in PACKING if a in v.ncattrs()})
            self.a = float(nc.getncattr(axis_attribute))
            self.f = float(nc.getncattr("ellipsoid_flattening"))
        # UTC + (TAI - UTC), one double addition as quelmar makes it.
        self.ttai = self.variables["time"][0] + tai_minus_utc

    def decoded(self, role):
        values, attributes = self.variables[role]
        decoded = values.astype(np.float64) * attributes["scale_factor"]
        return decoded + attributes["add_offset"] if role == "altitude" else decoded


def write_grouped(product, rate, path):
    """The product in the grouped layout at `rate`, with the same packed values."""
    with netCDF4.Dataset(path, "w", format="NETCDF4") as nc:
        nc.ellipsoid_semi_major_axis = product.a
        nc.ellipsoid_flattening = product.f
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


def write_orbit(product, path, late_s=0.0):
    """A pos_vek orbit through every tenth valid epoch's position, `late_s` late."""
    lat = np.radians(product.decoded("latitude"))
    lon = np.radians(product.decoded("longitude"))
    h = product.decoded("altitude")
    altitude_fill = product.variables["altitude"][1]["_FillValue"]
    valid = np.flatnonzero(product.variables["altitude"][0] != altitude_fill)[::ORBIT_EVERY]
    e2 = product.f * (2.0 - product.f)
    lines = []
    for k in valid:
        n = product.a / math.sqrt(1.0 - e2 * math.sin(lat[k]) ** 2)
        x = (n + h[k]) * math.cos(lat[k]) * math.cos(lon[k])
        y = (n + h[k]) * math.cos(lat[k]) * math.sin(lon[k])
        z = (n * (1.0 - e2) + h[k]) * math.sin(lat[k])
        gps = product.ttai[k] - TAI_MINUS_GPS - NOON + late_s
        whole = math.floor(gps)
        lines.append("2000-01-01 00:00:00.000000 %d %.9f %.9f %.9f %.9f\n"
                     % (whole, gps - whole, x / 1000.0, y / 1000.0, z / 1000.0))
    Path(path).write_text("".join(lines))


def quelmar(*args, cwd):
    return subprocess.run([QUELMAR, *args], cwd=cwd, capture_output=True, text=True)


class RealLayouts(unittest.TestCase):
    def test_native_and_rewritten_products_give_the_same_report(self):
        for name, fixture, rate, tai_minus_utc, names, orbit_names, axis in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                product = Product(FIXTURES / fixture, names, axis, tai_minus_utc)
                write_grouped(product, rate, Path(d) / "grouped.nc")
                write_orbit(Product(FIXTURES / fixture, orbit_names, axis, tai_minus_utc), Path(d) / "orbit.pos")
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
                self.assertEqual(summary["product"]["layout"], name.split("_")[0])
                self.assertEqual(summary["product"]["rate_hz"], rate)
                self.assertEqual(summary["product"]["time_scale"], "UTC")
                self.assertEqual(summary["product"]["ssha"], names[4] is not None)
                self.assertEqual(summary["ellipsoid"]["semi_major_axis_m"], product.a)

    def test_an_orbit_late_by_150_us_shows_as_a_time_tag_bias(self):
        # The bias against the orbit on time is the product's own: Jason-1's
        # 1 Hz positions lie some 12 us off its 20 Hz ones, of which the
        # orbit is made. The late orbit must move it by -150 us.
        for name, fixture, rate, tai_minus_utc, _, orbit_names, axis in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                orbit = Product(FIXTURES / fixture, orbit_names, axis, tai_minus_utc)
                biases = []
                for late_us in (0.0, LATE_ORBIT_US):
                    write_orbit(orbit, Path(d) / "orbit.pos", late_s=late_us * 1e-6)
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
