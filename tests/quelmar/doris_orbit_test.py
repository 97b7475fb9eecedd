#!/usr/bin/python3
"""The DORIS orbit input end to end: an SP3 orbit rewritten as an Envisat
DORIS orbit file gives the SP3 run's results.

A product is made along the four-hour Jason-2 SP3 excerpt
(tests/fixtures/sp3/ja2_tai_4h.sp3) by quelmar-samplegen; quelmar compares
it with the SP3 file and with the same orbit written by
tests/support/sp3_to_pds_doris.py:
- with the positions as the SP3 reader's doubles (--km-times-1000), plain
  and gzip-compressed: the same report byte for byte but for the reader's
  line, the same summary but for the orbit file and its satellite, exit
  status 0 and nothing on standard error;
- in the real files' layout (metres with 3 decimals, 129-byte records),
  whose doubles are the nearest to the decimal metres and so now and then a
  bit off the SP3 reader's km x 1000: every row the same but for at most one
  unit of the last printed digit of the differences.
Then the options as a user meets them: -doris-time with another orbit
option, a time scale it does not take, -sat with -doris.

Run by ctest with QUELMAR_EXE and QUELMAR_SAMPLEGEN naming the executables.
"""

import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
SP3 = HERE.parent / "fixtures" / "sp3" / "ja2_tai_4h.sp3"
WRITER = HERE.parent / "support" / "sp3_to_pds_doris.py"
QUELMAR = os.environ["QUELMAR_EXE"]
SAMPLEGEN = os.environ["QUELMAR_SAMPLEGEN"]
RECORDS = 240  # of the SP3 excerpt


def run(args, cwd):
    return subprocess.run([QUELMAR] + args, cwd=cwd, capture_output=True, text=True)


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def summary_without_orbit(path):
    summary = json.loads(Path(path).read_text())
    summary.pop("orbit_file")
    summary.pop("orbit")  # its format, class and provenance
    summary["satellite"].pop("orbit")
    return summary


def same_but_last_digit(a, b):
    """Rows `a` and `b` agree in every field, the numbers to one unit of their last printed digit."""
    fa, fb = a.split(), b.split()
    if len(fa) != len(fb):
        return False
    for x, y in zip(fa, fb):
        if x == y:
            continue
        decimals = len(x.split(".")[1]) if "." in x else 0
        if abs(float(x) - float(y)) > 1.5 * 10.0 ** -decimals:
            return False
    return True


def main():
    with tempfile.TemporaryDirectory() as tmp:
        d = Path(tmp)
        made = subprocess.run([SAMPLEGEN, "--sp3", str(SP3), "--product", "product.nc"], cwd=d,
                              capture_output=True, text=True)
        check(made.returncode == 0, "samplegen failed: " + made.stderr)
        sp3 = run(["-sp3", str(SP3), "-netcdf", "product.nc", "-summary", "sp3.json"], d)
        check(sp3.returncode == 0 and sp3.stderr == "", "the SP3 run failed: " + sp3.stderr)
        sp3_lines = sp3.stdout.splitlines(keepends=True)
        check(sp3_lines[0] == "*** SUCCESS reading SP3 file. %d records\n" % RECORDS, sp3_lines[0])
        check(len(sp3_lines) > 3000, "the SP3 run compared %d epochs" % (len(sp3_lines) - 2))

        subprocess.run([sys.executable, str(WRITER), str(SP3), str(d / "exact.dor"), "--km-times-1000"], check=True)
        with open(d / "exact.dor", "rb") as f, gzip.open(d / "exact.dor.gz", "wb") as g:
            shutil.copyfileobj(f, g)
        expected = "*** SUCCESS reading DORIS file. %d records\n" % RECORDS + "".join(sp3_lines[1:])
        for name in ("exact.dor", "exact.dor.gz"):
            r = run(["-doris", name, "-netcdf", "product.nc", "-summary", name + ".json"], d)
            check(r.returncode == 0 and r.stderr == "", "%s: status %d, %s" % (name, r.returncode, r.stderr))
            check(r.stdout == expected, "%s: the report is not the SP3 run's" % name)
            check(summary_without_orbit(d / (name + ".json")) == summary_without_orbit(d / "sp3.json"),
                  "%s: the summary is not the SP3 run's" % name)

        subprocess.run([sys.executable, str(WRITER), str(SP3), str(d / "layout.dor")], check=True)
        check(all(len(line) + 1 == 129 for line in (d / "layout.dor").read_bytes().split(b"\n")[51:-1]),
              "the records are not of the real files' 129 bytes")
        r = run(["-doris", "layout.dor", "-netcdf", "product.nc"], d)
        check(r.returncode == 0 and r.stderr == "", r.stderr)
        rows = r.stdout.splitlines()
        check(len(rows) == len(sp3_lines), "layout.dor: %d lines, not %d" % (len(rows), len(sp3_lines)))
        for a, b in zip(sp3_lines[1:], rows[1:]):
            check(same_but_last_digit(a, b), "layout.dor: %r is not %r" % (b, a.rstrip("\n")))

        for args, message in [
            (["-sp3", str(SP3), "-doris-time", "utc"],
             "ERROR: -doris-time gives the time scale of a -doris orbit file, not of an SP3 file\n"),
            (["-doris", "exact.dor", "-doris-time", "UTC"], "ERROR: -doris-time takes utc or tai, not \"UTC\"\n"),
            (["-doris", "exact.dor", "-sat", "L27"],
             "ERROR: -sat chooses the satellite of an -sp3 orbit file; a DORIS file holds one\n"),
        ]:
            r = run(args + ["-netcdf", "product.nc"], d)
            check((r.returncode, r.stdout, r.stderr) == (1, "", message), "%s: %r" % (args, r))
    print("doris orbit: the report of the SP3 run, byte for byte")
    return 0


if __name__ == "__main__":
    sys.exit(main())
