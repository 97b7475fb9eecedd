#!/usr/bin/python3
"""Earth-fixed (ITRF) positions at UTC epochs turned into the inertial frames GCRF and
EME2000 by python3-erfa, apart from quelmar's own conversion: the check of
src/earth/celestial_to_terrestrial.cpp and the way to make inertial orbits of
Earth-fixed ones.

It shares with quelmar only the conventions (IERS 2010, IAU 2006/2000A, CIO based) and
ERFA's models; its own are the route through them and the rest:
  - UTC to TAI and TT by ERFA's leap-second table (erfa.utctai, erfa.taitt), not
    quelmar's;
  - X, Y of the celestial pole taken from the bias-precession-nutation matrix
    (erfa.pnm06a, erfa.bpn2xy), where quelmar sums their series (eraXy06);
  - the rotations multiplied here with numpy, where quelmar calls eraC2tcio;
  - the frame bias from its three angles (erfa.bi00), where quelmar takes eraBp06's;
  - the IERS C04 series read and interpolated here (the same cubic through the four
    days around the epoch, on UT1 - TAI).

As a module: inertial_positions(rows, c04_path) returns, for each (UTC epoch text
"YYYY-MM-DDTHH:MM:SS[.ffffff]", x, y, z in m of the ITRF), its (GCRF, EME2000)
positions as numpy arrays in m.

As a program:
  inertial_positions.py make C04_FILE SP3_FILE OUT [EPOCH...]
      writes the table OUT: the SP3 file's positions (TAI epochs) every 8 hours at
      their epochs, or, with UTC epochs EPOCH, those positions in turn at these epochs
  inertial_positions.py check TABLE C04_FILE
      recomputes TABLE's inertial columns from its epochs and ITRF columns and fails
      (status 1) on a difference above 0.1 mm; status 77 without python3-erfa.
"""

import sys

try:
    import erfa
    import numpy as np
except ImportError:  # the check is skipped where python3-erfa (or numpy) is absent
    erfa = None

ARCSEC = np.pi / 648000.0 if erfa else None
SECONDS_PER_DAY = 86400.0
MJD_ZERO = 2400000.5
# The obliquity of the ecliptic at J2000.0 of the IAU 1980 model (the one the frame
# bias angles of erfa.bi00 go with), arcsec.
EPS0_ARCSEC = 84381.448
# The most a recomputed position may differ from the table's, m.
CHECK_TOLERANCE_M = 1e-4


def read_c04(path):
    """The daily values of an IERS EOP 14 C04 (16 fields a line) or 20 C04 (21) series:
    a dict of numpy arrays mjd, xp, yp (arcsec), ut1_utc (s), dx, dy (arcsec)."""
    rows = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields or not (len(fields[0]) == 4 and fields[0].isdigit()):
                continue
            if len(fields) == 16:    # yr mo dd MJD x y UT1-UTC LOD dX dY, errors
                rows.append([float(fields[i]) for i in (3, 4, 5, 6, 8, 9)])
            elif len(fields) == 21:  # yr mo dd hh MJD x y UT1-UTC dX dY ..., errors
                rows.append([float(fields[i]) for i in (4, 5, 6, 7, 8, 9)])
    values = np.array(rows)
    return dict(zip(("mjd", "xp", "yp", "ut1_utc", "dx", "dy"), values.T))


def tai_days(utc1, utc2):
    """TAI as days since MJD 0 of a two-part UTC Julian date."""
    tai1, tai2 = erfa.utctai(utc1, utc2)
    return (tai1 - MJD_ZERO) + tai2


def cubic(nodes, values, at):
    """The Lagrange cubic through the four nodes around `at` (two on either side, fewer
    at the ends of the table), evaluated at `at`."""
    i = int(np.searchsorted(nodes, at, side="right")) - 1
    lo = min(max(i - 1, 0), len(nodes) - 4)
    x = nodes[lo:lo + 4]
    total = 0.0
    for k in range(4):
        others = [j for j in range(4) if j != k]
        weight = np.prod([(at - x[j]) / (x[k] - x[j]) for j in others])
        total += weight * values[lo + k]
    return total


class EarthOrientation:
    """A C04 series, interpolated on TAI: UT1 - TAI (s), xp, yp, dX, dY (rad)."""

    def __init__(self, path):
        c04 = read_c04(path)
        keep = c04["mjd"] >= 41317  # 1972-01-01, where ERFA's leap seconds begin
        self.nodes = np.array([tai_days(MJD_ZERO, m) for m in c04["mjd"][keep]])
        tai_utc = np.array([erfa.dat(*erfa.jd2cal(MJD_ZERO, m)[:3], 0.0) for m in c04["mjd"][keep]])
        self.ut1_tai = c04["ut1_utc"][keep] - tai_utc
        self.angles = {k: c04[k][keep] * ARCSEC for k in ("xp", "yp", "dx", "dy")}

    def at(self, tai):
        if not (self.nodes[0] <= tai <= self.nodes[-1]):
            raise ValueError("epoch outside the Earth orientation series")
        return cubic(self.nodes, self.ut1_tai, tai), {k: cubic(self.nodes, v, tai) for k, v in self.angles.items()}


def frame_bias():
    """The rotation of the GCRS into the mean J2000 frame (EME2000) from its three
    angles: R1(-deps) R2(dpsi sin eps0) R3(dra)."""
    dpsi, deps, dra = erfa.bi00()
    eye = np.eye(3)
    return erfa.rx(-deps, eye) @ erfa.ry(dpsi * np.sin(EPS0_ARCSEC * ARCSEC), eye) @ erfa.rz(dra, eye)


def celestial_to_terrestrial(utc_text, eop):
    """The GCRS to ITRS rotation at the UTC epoch `utc_text`."""
    date, time = utc_text.split("T")
    year, month, day = (int(v) for v in date.split("-"))
    hour, minute, second = time.split(":")
    utc1, utc2 = erfa.dtf2d("UTC", year, month, day, int(hour), int(minute), float(second))
    tai1, tai2 = erfa.utctai(utc1, utc2)
    tt1, tt2 = erfa.taitt(tai1, tai2)
    ut1_tai, angles = eop.at((tai1 - MJD_ZERO) + tai2)
    ut1_1, ut1_2 = tai1, tai2 + ut1_tai / SECONDS_PER_DAY
    x, y = erfa.bpn2xy(erfa.pnm06a(tt1, tt2))
    x, y = x + angles["dx"], y + angles["dy"]
    rc2i = erfa.c2ixys(x, y, erfa.s06(tt1, tt2, x, y))
    rpom = erfa.pom00(angles["xp"], angles["yp"], erfa.sp00(tt1, tt2))
    return rpom @ erfa.rz(erfa.era00(ut1_1, ut1_2), np.eye(3)) @ rc2i


def inertial_positions(rows, c04_path):
    """For each (UTC epoch text, x, y, z) of ITRF positions in m: (GCRF, EME2000)."""
    eop = EarthOrientation(c04_path)
    bias = frame_bias()
    result = []
    for utc_text, x, y, z in rows:
        gcrf = celestial_to_terrestrial(utc_text, eop).T @ np.array([x, y, z], dtype=float)
        result.append((gcrf, bias @ gcrf))
    return result


# The SP3 time systems sp3_rows reads, by the seconds their epochs run ahead of TAI
# (UTC: through ERFA's leap seconds).
SP3_AHEAD_OF_TAI = {"TAI": 0.0, "GPS": -19.0, "GAL": -19.0, "QZS": -19.0, "UTC": None}


def sp3_rows(path, step_s):
    """(UTC epoch text, x, y, z in m) of an SP3 file of one satellite (its first when
    there are several), every `step_s` seconds from its first epoch; its epochs in TAI,
    GPS (GAL, QZS) or UTC time, as its first %c line says."""
    rows, epoch, system, satellite = [], None, None, None
    with open(path) as f:
        for line in f:
            if line.startswith("%c") and system is None:
                system = line[9:12]
                if system not in SP3_AHEAD_OF_TAI:
                    raise ValueError("%s: time system %s not read here" % (path, system))
            elif line.startswith("*  "):
                y, mo, d, h, mi = (int(v) for v in line[3:].split()[:5])
                s = float(line[3:].split()[5])
                if SP3_AHEAD_OF_TAI[system] is None:
                    tai1, tai2 = erfa.utctai(*erfa.dtf2d("UTC", y, mo, d, h, mi, s))
                else:
                    tai1, tai2 = erfa.dtf2d("TAI", y, mo, d, h, mi, s)
                    tai2 -= SP3_AHEAD_OF_TAI[system] / SECONDS_PER_DAY
                epoch = (tai1, tai2)
            elif line.startswith("P") and satellite is None:
                satellite = line[1:4]
            if line.startswith("P") and epoch is not None and line[1:4] == satellite:
                x, y, z = (float(v) * 1e3 for v in line[4:46].split())
                rows.append((epoch, x, y, z))
    first = rows[0][0]
    picked = []
    for (tai1, tai2), x, y, z in rows:
        since = ((tai1 - first[0]) + (tai2 - first[1])) * SECONDS_PER_DAY
        if abs(since / step_s - round(since / step_s)) < 1e-6:
            utc1, utc2 = erfa.taiutc(tai1, tai2)
            yy, mm, dd, (hh, mi, ss, frac) = erfa.d2dtf("UTC", 6, utc1, utc2)
            picked.append(("%04d-%02d-%02dT%02d:%02d:%02d.%06d" % (yy, mm, dd, hh, mi, ss, frac), x, y, z))
    return picked


def write_table(out, rows, c04_path, note):
    with open(out, "w") as f:
        f.write("# ITRF positions at UTC epochs and their GCRF and EME2000 positions by python3-erfa\n")
        f.write("# (tests/support/inertial_positions.py make), with the Earth orientation of %s\n" % note)
        f.write("# utc x_itrf y_itrf z_itrf x_gcrf y_gcrf z_gcrf x_eme2000 y_eme2000 z_eme2000 (m)\n")
        for (utc, x, y, z), (gcrf, eme) in zip(rows, inertial_positions(rows, c04_path)):
            f.write("%s %.6f %.6f %.6f %s %s\n" % (utc, x, y, z, " ".join("%.6f" % v for v in gcrf),
                                                  " ".join("%.6f" % v for v in eme)))


def read_table(path):
    rows, inertial = [], []
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.split()
            rows.append((fields[0], *(float(v) for v in fields[1:4])))
            inertial.append([float(v) for v in fields[4:10]])
    return rows, np.array(inertial)


def main(argv):
    if erfa is None:
        print("python3-erfa or numpy is not installed: skipped")
        return 77
    if len(argv) >= 4 and argv[0] == "make":
        c04, sp3, out = argv[1:4]
        rows = sp3_rows(sp3, 8 * 3600)
        if len(argv) > 4:
            rows = [(epoch, *rows[i % len(rows)][1:]) for i, epoch in enumerate(argv[4:])]
        write_table(out, rows, c04, c04.rsplit("/", 1)[-1])
        return 0
    if len(argv) == 3 and argv[0] == "check":
        rows, expected = read_table(argv[1])
        if not rows:
            print("%s holds no positions" % argv[1], file=sys.stderr)
            return 1
        got = np.array([np.concatenate(p) for p in inertial_positions(rows, argv[2])])
        worst = np.max(np.abs(got - expected))
        print("largest difference from %s: %.3g m" % (argv[1], worst))
        return 0 if worst <= CHECK_TOLERANCE_M else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
