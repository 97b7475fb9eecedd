#!/usr/bin/python3
"""quelmar on every real product of the corpus folder, at each rate it has.

    real_corpus_test.py PRODUCTS_FOLDER

Every file of the folder but README.md is a product. `quelmar --describe`
says which layout and rates each is read as; the product is then decoded by
this test's own reading of the layouts (tests/support/orbit_through_product.py,
apart from quelmar's code), and for each rate:
- an orbit through the product's own positions (every 10th valid epoch at
  1 Hz, every 20th at 20 Hz; UTC epochs to TAI by the IERS leap-second list)
  must give status 0, a row for most epochs (the orbit-gap rule skips those
  whose window spans a hole of the pass), every row's index, ttai, latitude,
  longitude and altitude the product's decoded values, and an RMS of the
  altitude differences below 2 mm, the level of the packing;
- the same orbit 150 us late must give a time-tag bias of -150 +- 5 us;
- --describe and the summary must name the ellipsoid's source as the table
  finds it, the summary the ellipsoid used, and say whether there is ssha;
- --describe must know the product's satellite from its mission attribute,
  the summary name it, and a run with an SP3 orbit of another satellite
  (TOPEX/Poseidon's, L01) must be refused before the comparison, status 1;
- --compare of the product with itself must give status 0 and no difference
  at all on every epoch kept, and with the orbit through its positions a
  radial RMS below the same 2 mm, every source read as the check reads it.
One line per case gives the figures.

Exits with status 77 (skipped) where the folder is absent: a clone used
away from the machines that keep it beside the project. Run by ctest with
QUELMAR_EXE naming the executable.
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "support"))
import orbit_through_product as otp  # noqa: E402

ORBIT_SCRIPT = HERE.parent / "support" / "orbit_through_product.py"
QUELMAR = os.environ.get("QUELMAR_EXE", "quelmar")
SKIPPED = 77
NOT_A_PRODUCT = "README.md"

ORBIT_EVERY = {1: 10, 20: 20}  # valid epochs from one orbit record to the next, by rate (Hz)
LATE_ORBIT_US = 150.0
BIAS_TOLERANCE_US = 5.0
RMS_LIMIT_MM = 2.0
# A product that states no ellipsoid (HY-2B) is compared on this one, given
# to quelmar and used for the orbit alike: the check does not depend on which
# ellipsoid, only on both sides using the same.
STAND_IN_ELLIPSOID = "topex"
# An orbit of a satellite that is none of the corpus's: 20 records of TOPEX/Poseidon (L01).
OTHER_SATELLITE_ORBIT = HERE.parent / "fixtures" / "sp3" / "topex_tai_20min.sp3"
WORKERS = 2  # cases run side by side, the processors of a CI machine

folder = None  # the corpus folder, from the command line


def run(*command, cwd):
    return subprocess.run([str(word) for word in command], cwd=cwd, capture_output=True, text=True)


def describe(paths):
    """quelmar's description of each path, by path."""
    described = run(QUELMAR, "--describe", *paths, cwd=folder)
    if described.returncode != 0:
        raise RuntimeError("quelmar --describe: " + described.stderr)
    lines = [json.loads(line) for line in described.stdout.splitlines()]
    return {Path(line["path"]).name: line for line in lines}


def run_case(path, layout, rate, ellipsoid_option, d):
    """The orbits on time and late, and quelmar's two runs over them."""
    runs = {}
    for name, late_us in (("on_time", 0.0), ("late", LATE_ORBIT_US)):
        orbit = Path(d) / (name + ".pos")
        made = run(sys.executable, ORBIT_SCRIPT, path, "--layout", layout, "--rate", rate, "--every",
                   ORBIT_EVERY[rate], "--late-us", late_us, "--output", orbit,
                   *(["--ellipsoid", ellipsoid_option] if ellipsoid_option else []), cwd=d)
        if made.returncode != 0:
            raise RuntimeError("orbit_through_product.py: " + made.stderr)
        summary = Path(d) / (name + ".json")
        runs[name] = run(QUELMAR, "-posvek", orbit, "-netcdf", path, "-rate", rate, "-summary", summary,
                         *(["-ellipsoid", ellipsoid_option] if ellipsoid_option else []), cwd=d)
        runs[name].summary = json.loads(summary.read_text()) if summary.exists() else None
    runs["other_satellite"] = run(QUELMAR, "-sp3", OTHER_SATELLITE_ORBIT, "-netcdf", path, "-rate", rate,
                                  *(["-ellipsoid", ellipsoid_option] if ellipsoid_option else []), cwd=d)
    for name, other in (("itself", path), ("its_orbit", Path(d) / "on_time.pos")):
        summary = Path(d) / (name + ".compare.json")
        runs[name] = run(QUELMAR, "--compare", path, other, "-rate", rate, "-summary", summary,
                         *(["-ellipsoid", ellipsoid_option] if ellipsoid_option else []), cwd=d)
        runs[name].summary = json.loads(summary.read_text()) if summary.exists() else None
    return runs


class RealCorpus(unittest.TestCase):
    def test_every_product_at_every_rate(self):
        paths = sorted(p for p in folder.iterdir() if p.name != NOT_A_PRODUCT)
        self.assertTrue(paths, "no product in %s" % folder)
        descriptions = describe(paths)
        cases = []
        for path in paths:
            description = descriptions[path.name]
            with self.subTest(path.name):
                self.assertEqual(description["kind"], "product", description.get("error"))
                self.assertIn(description["layout"], otp.LAYOUTS)
                self.assertEqual(sorted(description["rates"]), otp.rates_of(path, description["layout"]))
                cases += [(path, description, rate) for rate in description["rates"]]

        with tempfile.TemporaryDirectory() as top, ThreadPoolExecutor(WORKERS) as pool:
            pending = []
            for k, (path, description, rate) in enumerate(cases):
                with self.subTest("%s at %d Hz, decoded" % (path.name, rate)):
                    # Here, one product at a time: the HDF5 library is not thread-safe.
                    product = otp.Product(path, description["layout"], rate)
                    ellipsoid_option = STAND_IN_ELLIPSOID if product.ellipsoid is None else None
                    d = Path(top) / str(k)
                    d.mkdir()
                    pending.append((path, description, rate, product, ellipsoid_option,
                                    pool.submit(run_case, path, description["layout"], rate, ellipsoid_option, d)))
            for path, description, rate, product, ellipsoid_option, future in pending:
                with self.subTest("%s at %d Hz" % (path.name, rate)):
                    self.check_case(path, description, rate, product, ellipsoid_option, future.result())

    def check_case(self, path, description, rate, product, ellipsoid_option, runs):
        on_time, late = runs["on_time"], runs["late"]
        self.assertEqual(on_time.returncode, 0, on_time.stderr)
        self.assertEqual(late.returncode, 0, late.stderr)
        summary = on_time.summary
        compared = summary["epochs"]["compared"]
        valid = int(product.valid.sum())
        rms = summary["altitude_difference_mm"]["rms"]
        bias = late.summary["estimates"]["time_tag_bias_us"]
        print("%s %2d Hz: %5d of %5d epochs compared (%d valid), RMS %.3f mm, %g us late: time-tag bias %.2f +- %.2f us"
              % (path.name, rate, compared, len(product.ttai), valid, rms, LATE_ORBIT_US, bias["value"],
                 bias["standard_error"]), flush=True)

        self.assertEqual(description["ellipsoid_source"], product.ellipsoid_source)
        ellipsoid = otp.ellipsoid_from_name(ellipsoid_option) if ellipsoid_option else product.ellipsoid
        self.assertEqual((summary["ellipsoid"]["semi_major_axis_m"], summary["ellipsoid"]["flattening"]), ellipsoid)
        self.assertEqual(summary["ellipsoid"]["source"], "option" if ellipsoid_option else product.ellipsoid_source)
        self.assertEqual(summary["product"]["ssha"], "ssha" in product.variables)
        self.assertEqual(summary["epochs"]["product"], len(product.ttai))

        rows = [line.split() for line in on_time.stdout.splitlines() if line[:1] == " " or line[:1].isdigit()]
        self.assertEqual(len(rows), compared)
        self.assertGreater(compared, valid // 2, "most valid epochs compared")
        lat, lon, alt = (product.decoded(role) for role in ("latitude", "longitude", "altitude"))
        for row in rows:
            k = int(row[0])
            self.assertTrue(product.valid[k], "row of an invalid epoch: %s" % " ".join(row))
            self.assertEqual(row[1:5], ["%.6f" % product.ttai[k], "%.6f" % lat[k], "%.6f" % lon[k], "%.3f" % alt[k]],
                             "epoch %d" % k)
        self.assertLess(rms, RMS_LIMIT_MM)
        self.assertAlmostEqual(bias["value"], -LATE_ORBIT_US, delta=BIAS_TOLERANCE_US)

        satellite = description["satellite"]
        self.assertIsNotNone(satellite, "the table knows the mission %r" % description["mission"])
        self.assertEqual(summary["satellite"]["product"], {"named": description["mission"], "satellite": satellite})
        other = runs["other_satellite"]
        self.assertEqual((other.returncode, other.stdout), (1, "*** SUCCESS reading SP3 file. 20 records\n"))
        self.assertEqual(other.stderr, "ERROR: The product %s is of %s (mission \"%s\") but the orbit file %s is of "
                         "TOPEX/Poseidon (satellite L01); give -any-satellite to compare them all the same\n"
                         % (path, satellite, description["mission"], OTHER_SATELLITE_ORBIT))

        itself, its_orbit = runs["itself"], runs["its_orbit"]
        self.assertEqual(itself.returncode, 0, itself.stderr)
        self.assertEqual(its_orbit.returncode, 0, its_orbit.stderr)
        source = itself.summary["sources"][0]
        self.assertEqual(source["product"]["epochs"], len(product.ttai))
        self.assertEqual(source["positions"] + sum(source["product"]["left_out"].values()), len(product.ttai))
        pair = itself.summary["pairs"][0]
        self.assertGreater(pair["epochs"]["compared"], valid // 2)
        self.assertEqual(pair["difference_mm"]["3d"]["maximum"], 0.0)
        radial = its_orbit.summary["pairs"][0]["difference_mm"]["radial"]
        self.assertGreater(radial["count"], valid // 2)
        self.assertLess(radial["rms"], RMS_LIMIT_MM)
        print("%s %2d Hz: against itself %d epochs compared; against its orbit radial RMS %.3f mm over %d"
              % (path.name, rate, pair["epochs"]["compared"], radial["rms"], radial["count"]), flush=True)

if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: real_corpus_test.py PRODUCTS_FOLDER")
    folder = Path(sys.argv[1]).resolve()
    if not folder.is_dir():
        print("SKIPPED: no folder of real products at %s (set QUELMAR_REAL_PRODUCTS when configuring)" % folder)
        sys.exit(SKIPPED)
    unittest.main(argv=sys.argv[:1], verbosity=2)
