#!/usr/bin/python3
"""An SP3 orbit rewritten as a CCSDS orbit ephemeris message gives the SP3
run's report, end to end.

quelmar-samplegen writes two hours of orbit with a 5-minute hole (pos_vek)
and a product of ten minutes across the hole; this test writes the orbit as
an SP3-c file in GPS time (positions cut to the millimetre the format holds)
and runs quelmar -sp3 on it. tests/support/oem_writer.py turns the SP3 file
into an OEM in the Earth-fixed ITRF2014, KVN and XML, cut into two segments
at the hole, the first in GPS time and the second in UTC; quelmar -oem on each
(plain, gzip-compressed, zipped) must print the SP3 run's report byte for
byte but for its first line, the orbit's hole skipped in both as the
boundary of the segments, with the same status and nothing on standard error.

Run by ctest with QUELMAR_EXE and QUELMAR_SAMPLEGEN naming the executables.
"""

import datetime
import gzip
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
WRITER = HERE.parent / "support" / "oem_writer.py"
QUELMAR = os.environ.get("QUELMAR_EXE", "quelmar")
SAMPLEGEN = os.environ.get("QUELMAR_SAMPLEGEN", "quelmar-samplegen")
# The GPS origin of pos_vek epochs, 2000-01-01 12:00:00, as a POSIX second (no leap seconds in GPS time).
ORIGIN_1970 = 946728000


def run(*args, cwd):
    return subprocess.run([str(a) for a in args], cwd=cwd, capture_output=True, text=True, check=False)


def sp3_text(posvek):
    """The pos_vek records as an SP3-c file of satellite L39 in GPS time."""
    records = []
    for line in posvek.splitlines():
        f = line.split()
        records.append((int(f[2]), [f"{float(v):14.6f}" for v in f[4:7]]))

    def calendar(gps):
        return datetime.datetime.fromtimestamp(gps + ORIGIN_1970, datetime.timezone.utc)

    first = calendar(records[0][0])
    lines = [
        f"#cP{first:%Y} {first.month:2d} {first.day:2d} {first.hour:2d} {first.minute:2d} {first.second:11.8f}"
        f" {len(records):7d} ORBIT IGS14 FIT  TST",
        "## 2303 432000.00000000    10.00000000 60370 0.0000000000000",
        "+    1   L39  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0",
    ]
    lines += ["+          0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0"] * 4
    lines += ["++         0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0"] * 5
    lines += [
        "%c L  cc GPS ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc",
        "%c cc cc ccc ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc",
        "%f  1.2500000  1.025000000  0.00000000000  0.000000000000000",
        "%f  0.0000000  0.000000000  0.00000000000  0.000000000000000",
        "%i    0    0    0    0      0      0      0      0         0",
        "%i    0    0    0    0      0      0      0      0         0",
    ]
    lines += ["/* generated from a pos_vek orbit"] * 4
    for gps, xyz in records:
        t = calendar(gps)
        lines.append(f"*  {t:%Y} {t.month:2d} {t.day:2d} {t.hour:2d} {t.minute:2d} {t.second:11.8f}")
        lines.append("PL39" + "".join(xyz) + f"{12.5:14.6f}")
    return "\n".join(lines + ["EOF"]) + "\n"


class OemLikeSp3(unittest.TestCase):
    def test_every_form_gives_the_sp3_report(self):
        with tempfile.TemporaryDirectory() as folder:
            d = Path(folder)
            gen = run(SAMPLEGEN, "--date", "2024-03-01", "--orbit-duration", "7200", "--rate", "1",
                      "--product-start", "2800", "--product-duration", "600", "--gap-start", "3000",
                      "--gap-duration", "300", "--outside", "2", "--orbit", "orbit.pos", "--product", "product.nc",
                      cwd=d)
            self.assertEqual(gen.returncode, 0, gen.stderr)
            (d / "orbit.sp3").write_text(sp3_text((d / "orbit.pos").read_text()))
            sp3 = run(QUELMAR, "-sp3", "orbit.sp3", "-netcdf", "product.nc", cwd=d)
            self.assertEqual((sp3.returncode, sp3.stderr), (0, ""))
            report = sp3.stdout.split("\n", 1)
            self.assertEqual(report[0], "*** SUCCESS reading SP3 file. 691 records")
            # The hole is in the report: epochs skipped across it, others compared.
            self.assertTrue("WARNING: Orbit gap at ttai" in sp3.stdout and sp3.stdout.count("\n   ") > 100)
            for form in ("kvn", "xml"):
                written = run(sys.executable, WRITER, "orbit.sp3", f"orbit.{form}", "--form", form, cwd=d)
                self.assertEqual(written.returncode, 0, written.stderr)
                with open(d / f"orbit.{form}", "rb") as plain, gzip.open(d / f"{form}.gz", "wb") as packed:
                    packed.write(plain.read())
                with zipfile.ZipFile(d / f"{form}.zip", "w", zipfile.ZIP_DEFLATED) as packed:
                    packed.write(d / f"orbit.{form}", f"orbit.{form}")
                for name in (f"orbit.{form}", f"{form}.gz", f"{form}.zip"):
                    with self.subTest(file=name):
                        oem = run(QUELMAR, "-oem", name, "-netcdf", "product.nc", cwd=d)
                        self.assertEqual((oem.returncode, oem.stderr), (0, ""))
                        self.assertTrue(oem.stdout == "*** SUCCESS reading OEM file. 691 records\n" + report[1],
                                        oem.stdout[:2000])
            # The segments as written: cut at the hole, GPS then UTC (GPS - 18 s in 2024).
            kvn = (d / "orbit.kvn").read_text()
            self.assertEqual(kvn.count("META_START"), 2)
            # The hole: no record from 00:50:00 to 00:55:00 GPS.
            self.assertIn("TIME_SYSTEM = GPS\nSTART_TIME = 2024-03-01T00:00:00.00000000\nSTOP_TIME = "
                          "2024-03-01T00:49:50.00000000\n", kvn)
            self.assertIn("TIME_SYSTEM = UTC\nSTART_TIME = 2024-03-01T00:54:42.00000000\n", kvn)
            self.assertIn("<START_TIME>2024-061T00:54:42.00000000Z</START_TIME>", (d / "orbit.xml").read_text())


if __name__ == "__main__":
    unittest.main()
