#!/usr/bin/python3
"""An SP3 orbit rewritten as an Envisat DORIS orbit file with a PDS header.

    sp3_to_pds_doris.py SP3_FILE OUTPUT [--product-type DOR_VOR_AX] [--km-times-1000]

writes the positions of the one satellite of SP3_FILE (SP3-c or -d, GPS or
TAI time) as the records of an Envisat DORIS orbit: the MPH, SPH and data
set descriptor of the real Envisat precise orbits (their fields, widths and
blank lines), NUM_DSR, DS_SIZE and TOT_SIZE set to what is written, then
one record a line of 129 bytes: the UTC date and time, UT1 - UTC (0), the
orbit number (0), X Y Z in m, the velocities in m/s (0 where the SP3 file
has none) and the quality flag 3.

The positions are the SP3 file's own digits with the decimal point moved
three places (km with 6 decimals to m with 3), so that nothing is rounded.
With --km-times-1000 they are instead the doubles an SP3 reader computes,
km x 1000 (not the nearest double to the decimal metres: they differ in the
last bit now and then), written with 16 decimals, which read back as the
same doubles; the records are then 39 characters longer, and DSR_SIZE says
so. That file gives the positions of the SP3 file bit for bit. The epochs
go from the file's time system to UTC with the IERS leap-second
list of Debian's tzdata, read here apart from quelmar's own table. Python's
standard library alone.
"""

import argparse
import datetime
import sys
from pathlib import Path

LEAP_SECONDS_LIST = Path("/usr/share/zoneinfo/leap-seconds.list")
NTP_EPOCH = datetime.datetime(1900, 1, 1)
TAI_MINUS_GPS_S = 19
MONTHS = ("JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC")
RECORD_BYTES = 129  # an Envisat DORIS record with its line end
M_PER_KM = 1000.0
EXACT_DECIMALS = 16  # 17 significant digits and more for every |x| >= 0.1 m: the double read back is the same


def leap_steps(path=LEAP_SECONDS_LIST):
    """[(UTC datetime from which it holds, TAI - UTC s)], increasing."""
    steps = []
    for line in path.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            ntp, offset = line.split()[:2]
            steps.append((NTP_EPOCH + datetime.timedelta(seconds=int(ntp)), int(offset)))
    return steps


def utc_of_tai(tai, steps):
    """The UTC calendar time of the TAI calendar time `tai` (no leap second itself is met)."""
    for start, offset in reversed(steps):
        utc = tai - datetime.timedelta(seconds=offset)
        if utc >= start:
            return utc
    raise ValueError("%s TAI lies before the leap-second table" % tai)


def metres(km_text):
    """The SP3 km text "-1248.011684" as the m text "-1248011.684", zero-padded as the Envisat records write it."""
    km_text = km_text.strip()
    sign = "-" if km_text.startswith("-") else "+"
    whole, fraction = km_text.lstrip("+-").split(".")
    if len(fraction) < 3:
        raise ValueError("%s km has fewer than 3 decimals" % km_text)
    digits = (whole + fraction[:3]).lstrip("0") or "0"
    rest = fraction[3:]
    if len(rest) > 3:
        raise ValueError("%s km has more than 6 decimals" % km_text)
    m_whole, m_fraction = digits, (rest + "000")[:3]
    return "%s%07d.%s" % (sign, int(m_whole), m_fraction)


def exact_metres(km_text):
    """The double km x 1000 of the SP3 km text, with EXACT_DECIMALS decimals, zero-padded to 7 whole digits."""
    return "%+0*.*f" % (9 + EXACT_DECIMALS, EXACT_DECIMALS, float(km_text) * M_PER_KM)


def velocity(dm_per_s_text):
    """An SP3 velocity (dm/s) as m/s with 6 decimals, in the records' width."""
    return "%+012.6f" % (float(dm_per_s_text) / 10.0)


def read_sp3(path):
    """(time system, [(epoch datetime in that system, [x, y, z] km texts, [vx, vy, vz] dm/s texts or None)])."""
    lines = Path(path).read_text().splitlines()
    system = None
    records = []
    for line in lines:
        if line.startswith("%c") and system is None:
            system = line[9:12]
        elif line.startswith("*  "):
            f = line[3:].split()
            second = float(f[5])
            epoch = datetime.datetime(int(f[0]), int(f[1]), int(f[2]), int(f[3]), int(f[4]), int(second))
            if second != int(second):
                raise ValueError("epoch %s: only whole seconds are written" % line)
            records.append([epoch, None, None])
        elif line.startswith("P") and records:
            records[-1][1] = [line[4:18], line[18:32], line[32:46]]
        elif line.startswith("V") and records:
            records[-1][2] = [line[4:18], line[18:32], line[32:46]]
    if system not in ("GPS", "TAI"):
        raise ValueError("time system %r: GPS or TAI only" % system)
    return system, [r for r in records if r[1] is not None and any(float(v) != 0.0 for v in r[1])]


def pds_date(t):
    return "%02d-%s-%04d %02d:%02d:%02d.000000" % (t.day, MONTHS[t.month - 1], t.year, t.hour, t.minute, t.second)


def name_time(t):
    return t.strftime("%Y%m%d_%H%M%S")


def header(product, start, stop, records, total, record_bytes):
    """The header lines of the real Envisat precise orbits, with this file's values."""
    blank40, blank51, blank32 = " " * 40, " " * 51, " " * 32
    return [
        'PRODUCT="%s "' % product,
        "PROC_STAGE=V",
        'REF_DOC="%s"' % (" " * 23),
        blank40,
        'ACQUISITION_STATION="%-20s"' % "ORBITE MISSION",
        'PROC_CENTER="%-6s"' % "O_M",
        'PROC_TIME="%s"' % pds_date(stop),
        'SOFTWARE_VER="%-14s"' % "sp3_to_pds",
        blank40,
        'SENSING_START="%s"' % pds_date(start),
        'SENSING_STOP="%s"' % pds_date(stop),
        blank40,
        "PHASE=X", "CYCLE=+000", "REL_ORBIT=+00000", "ABS_ORBIT=+00000",
        'STATE_VECTOR_TIME="%s"' % (" " * 27),
        "DELTA_UT1=+.000000<s>",
        "X_POSITION=+0000000.000<m>", "Y_POSITION=+0000000.000<m>", "Z_POSITION=+0000000.000<m>",
        "X_VELOCITY=+0000.000000<m/s>", "Y_VELOCITY=+0000.000000<m/s>", "Z_VELOCITY=+0000.000000<m/s>",
        'VECTOR_SOURCE="  "',
        blank40,
        'UTC_SBT_TIME="%s"' % (" " * 27),
        "SAT_BINARY_TIME=+0000000000", "CLOCK_STEP=+0000000000<ps>",
        blank32,
        'LEAP_UTC="%s"' % (" " * 27), "LEAP_SIGN=+000", "LEAP_ERR=0",
        blank40,
        "PRODUCT_ERR=0",
        "TOT_SIZE=+%020d<bytes>" % total,
        "SPH_SIZE=+0000000378<bytes>",
        "NUM_DSD=+0000000001",
        "DSD_SIZE=+0000000280<bytes>",
        "NUM_DATA_SETS=+0000000001",
        blank40,
        'SPH_DESCRIPTOR="ORBITE POE_REST SAT ENV1    "',
        blank51,
        'DS_NAME="DORIS PRECISE ORBIT         "',
        "DS_TYPE=M",
        'FILENAME="%-62s"' % "NOT USED",
        "DS_OFFSET=+%020d<bytes>" % 1625,
        "DS_SIZE=+%020d<bytes>" % (records * record_bytes),
        "NUM_DSR=+%010d" % records,
        "DSR_SIZE=+%010d<bytes>" % record_bytes,
        blank32,
    ]


def doris_text(sp3_path, product_type="DOR_VOR_AX", km_times_1000=False):
    system, records = read_sp3(sp3_path)
    steps = leap_steps()
    to_tai = datetime.timedelta(seconds=TAI_MINUS_GPS_S if system == "GPS" else 0)
    lines = []
    position_text = exact_metres if km_times_1000 else metres
    record_bytes = RECORD_BYTES + (3 * (EXACT_DECIMALS - 3) if km_times_1000 else 0)
    utc = [utc_of_tai(epoch + to_tai, steps) for epoch, _, _ in records]
    for t, (_, position, vel) in zip(utc, records):
        v = [velocity(x) for x in vel] if vel else ["+0000.000000"] * 3
        lines.append("%s +.000000 +00000 %s %s %s %s %s %s %6d" % (
            pds_date(t), position_text(position[0]), position_text(position[1]), position_text(position[2]),
            v[0], v[1], v[2], 3))
        if len(lines[-1]) != record_bytes - 1:
            raise ValueError("record of %d characters: %r" % (len(lines[-1]), lines[-1]))
    product = "%sVF-P%s_%s_%s" % (product_type, name_time(utc[-1]), name_time(utc[0]), name_time(utc[-1]))
    body = "\n".join(lines) + "\n"
    head = header(product, utc[0], utc[-1], len(lines), 0, record_bytes)
    total = len("\n".join(head) + "\n") + len(body)
    return "\n".join(header(product, utc[0], utc[-1], len(lines), total, record_bytes)) + "\n" + body


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sp3")
    parser.add_argument("output")
    parser.add_argument("--product-type", default="DOR_VOR_AX")
    parser.add_argument("--km-times-1000", action="store_true")
    args = parser.parse_args(argv)
    Path(args.output).write_text(doris_text(args.sp3, args.product_type, args.km_times_1000), encoding="ascii")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
