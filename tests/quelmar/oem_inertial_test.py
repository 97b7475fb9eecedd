#!/usr/bin/python3
"""An orbit turned inertial by python3-erfa, written as an EME2000 ephemeris
message, gives back the Earth-fixed orbit's report through quelmar -oem ...
-eop: the check of the inertial frames against an independent conversion,
end to end.

quelmar-samplegen writes two hours of Earth-fixed orbit (pos_vek, 2020-06-01)
and a product of ten minutes along it. tests/support/inertial_positions.py
(python3-erfa, its own route through the IERS 2010 conventions, its own leap
seconds and interpolation of the C04 series) turns each record into EME2000;
this test writes them as a KVN message in UTC, positions in km to 1e-10 km
(0.1 um), and runs quelmar -oem on it with the same C04 series as -eop. Every
row of its report must give the orbit's altitude and the altitude difference
of the pos_vek run's row to TOLERANCE_M, and the orbit's latitude and
longitude to the report's last digit (1e-6 degree, some 0.1 m), with the same
rows, status and an empty standard error. The same message through
quelmar --compare against the pos_vek orbit must differ by less than
TOLERANCE_M in 3-D at every record.

Exit status 77 (skipped) without python3-erfa or the C04 series of Debian's
python3-astropy. Run by ctest with QUELMAR_EXE and QUELMAR_SAMPLEGEN naming
the executables.
"""

import datetime
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "support"))
import inertial_positions  # noqa: E402

QUELMAR = os.environ.get("QUELMAR_EXE", "quelmar")
SAMPLEGEN = os.environ.get("QUELMAR_SAMPLEGEN", "quelmar-samplegen")
C04 = Path("/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now")
# The GPS origin of pos_vek epochs, 2000-01-01 12:00:00, as a POSIX second (GPS time has no leap seconds).
ORIGIN_1970 = 946728000
# GPS - UTC in 2020, s.
GPS_MINUS_UTC_2020 = 18
# The most the two runs' altitudes and differences, and the two orbits in
# 3-D, may differ, m. Measured: 1e-6 m (the report's last digit) in the
# altitudes, 0.06 mm in 3-D; the two conversions agree to some 0.03 mm.
TOLERANCE_M = 0.0002
# Report columns (from 0): the orbit's latitude, longitude, altitude; the altitude difference.
ORBIT_LAT, ORBIT_LON, ORBIT_ALT, ALT_DIFF = 5, 6, 7, 8


def run(*args, cwd):
    return subprocess.run([str(a) for a in args], cwd=cwd, capture_output=True, text=True, check=False)


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def records(posvek_text):
    """(UTC epoch text, x, y, z in m) of each pos_vek record."""
    rows = []
    for line in posvek_text.splitlines():
        f = line.split()
        utc = datetime.datetime.fromtimestamp(int(f[2]) + ORIGIN_1970 - GPS_MINUS_UTC_2020, datetime.timezone.utc)
        rows.append((utc.strftime("%Y-%m-%dT%H:%M:%S.000000"), *(float(v) * 1e3 for v in f[4:7])))
    return rows


def eme2000_message(rows, positions):
    """The positions (m) at the rows' UTC epochs as a KVN message in EME2000,
    with central differences for the velocities the message requires."""
    km = [[c / 1e3 for c in p] for p in positions]
    lines = ["CCSDS_OEM_VERS = 2.0", "CREATION_DATE = 2024-03-02T00:00:00", "ORIGINATOR = QUELMAR TESTS", "",
             "META_START", "OBJECT_NAME = SAMPLE", "OBJECT_ID = 2000-000A", "CENTER_NAME = EARTH",
             "REF_FRAME = EME2000", "TIME_SYSTEM = UTC", f"START_TIME = {rows[0][0]}", f"STOP_TIME = {rows[-1][0]}",
             "META_STOP", ""]
    step = 10.0
    for i, (row, p) in enumerate(zip(rows, km)):
        a, b = max(i - 1, 0), min(i + 1, len(km) - 1)
        v = [(km[b][c] - km[a][c]) / ((b - a) * step) for c in range(3)]
        lines.append(f"{row[0]} {p[0]:.10f} {p[1]:.10f} {p[2]:.10f} {v[0]:.9f} {v[1]:.9f} {v[2]:.9f}")
    return "\n".join(lines) + "\n"


def main():
    if inertial_positions.erfa is None or not C04.exists():
        print("skipped: python3-erfa or the C04 series of python3-astropy is absent")
        return 77
    with tempfile.TemporaryDirectory() as folder:
        d = Path(folder)
        gen = run(SAMPLEGEN, "--date", "2020-06-01", "--orbit-duration", "7200", "--rate", "1",
                  "--product-start", "2800", "--product-duration", "600", "--orbit", "orbit.pos",
                  "--product", "product.nc", cwd=d)
        check(gen.returncode == 0, gen.stderr)
        rows = records((d / "orbit.pos").read_text())
        eme2000 = [pair[1] for pair in inertial_positions.inertial_positions(rows, str(C04))]
        (d / "inertial.oem").write_text(eme2000_message(rows, eme2000))

        posvek = run(QUELMAR, "-posvek", "orbit.pos", "-netcdf", "product.nc", cwd=d)
        check((posvek.returncode, posvek.stderr) == (0, ""), posvek.stderr)
        oem = run(QUELMAR, "-oem", "inertial.oem", "-eop", C04, "-netcdf", "product.nc", cwd=d)
        check((oem.returncode, oem.stderr) == (0, ""), oem.stderr)
        a, b = posvek.stdout.splitlines(), oem.stdout.splitlines()
        check(b[0] == "*** SUCCESS reading OEM file. %d records" % len(rows), b[0])
        check(len(a) == len(b) and len(a) > 600, "%d rows against %d" % (len(b), len(a)))
        worst = 0.0
        for ra, rb in zip(a[1:-1], b[1:-1]):
            fa, fb = ra.split(), rb.split()
            check(fa[:2] == fb[:2], "rows %s and %s" % (ra, rb))
            for column in (ORBIT_LAT, ORBIT_LON):
                check(abs(float(fa[column]) - float(fb[column])) <= 1.5e-6, "row %s against %s" % (rb, ra))
            for column in (ORBIT_ALT, ALT_DIFF):
                off = abs(float(fa[column]) - float(fb[column]))
                worst = max(worst, off)
                check(off <= TOLERANCE_M, "row %s against %s" % (rb, ra))
        print("largest altitude difference between the runs: %.6f m" % worst)

        compare = run(QUELMAR, "--compare", "orbit.pos", "inertial.oem", "-eop", C04, "-summary", "pair.json", cwd=d)
        check((compare.returncode, compare.stderr) == (0, ""), compare.stderr)
        pair = json.loads((d / "pair.json").read_text())["pairs"][0]
        check(pair["epochs"]["compared"] == len(rows), pair["epochs"])
        largest = max(abs(pair["difference_mm"]["3d"][k]) for k in ("minimum", "maximum"))
        print("largest 3-D difference of the comparison: %.4f mm" % largest)
        check(largest <= TOLERANCE_M * 1e3, pair["difference_mm"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
