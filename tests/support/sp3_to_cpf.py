#!/usr/bin/python3
"""Rewrites the positions of a one-satellite SP3 file (SP3-c or -d; GPS, TAI or UTC time) as an
ILRS CPF file of version 2: the same positions in metres (the SP3 kilometres' digits, the decimal
point moved three places: no rounding), at the same instants in UTC, through the IERS leap-second
list that tzdata keeps. A UTC instant inside an inserted leap second is written as second of day
86400 (and its fraction) of the day the second ends; that record and those after it carry the
leap-second flag, the new TAI - UTC.

  sp3_to_cpf.py SP3_FILE CPF_FILE [--target NAME] [--frame N]
"""
import argparse
import datetime
import decimal
import sys

LEAP_SECONDS_LIST = "/usr/share/zoneinfo/leap-seconds.list"
# The MJD (days since 1858-11-17) of 1900-01-01, where the NTP count begins.
MJD_AT_1900 = 15020
SECONDS_PER_DAY = 86400
TAI_MINUS_GPS = 19
# The only satellite's fields beyond the positions, as a CPF header gives them (Jason-2's ids).
ILRS_ID, SIC, NORAD = "0805101", "4378", "33105"


def leap_steps():
    """(NTP second, TAI - UTC) from the list, in order."""
    steps = []
    for line in open(LEAP_SECONDS_LIST):
        if line.startswith("#") or not line.strip():
            continue
        ntp, offset = line.split()[:2]
        steps.append((int(ntp), int(offset)))
    return steps


def ntp_seconds(year, month, day, hour, minute, second):
    """Seconds since 1900-01-01 00:00:00 of the calendar instant, 86400 to the day."""
    days = (datetime.date(year, month, day) - datetime.date(1900, 1, 1)).days
    return days * SECONDS_PER_DAY + hour * 3600 + minute * 60 + second


def utc_of_atomic(tai, steps):
    """(UTC NTP second of the day's start, second of day, TAI - UTC after the instant's leap second or
    None) of the TAI instant `tai` (Decimal seconds since 1900-01-01 on TAI's own count)."""
    for k in range(len(steps) - 1, -1, -1):
        ntp, offset = steps[k]
        utc = tai - offset
        if utc >= ntp:
            day = int(utc) // SECONDS_PER_DAY * SECONDS_PER_DAY
            return day, utc - day, None
        # Inside the second inserted before this step: 23:59:60 of the day before.
        if k > 0 and tai - steps[k - 1][1] >= ntp:
            return ntp - SECONDS_PER_DAY, SECONDS_PER_DAY + (tai - steps[k - 1][1] - ntp), offset
    raise SystemExit("epoch before the leap-second list")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("sp3")
    parser.add_argument("cpf")
    parser.add_argument("--target", default="jason2")
    parser.add_argument("--frame", default="0")
    args = parser.parse_args()
    steps = leap_steps()
    lines = open(args.sp3).read().splitlines()
    system = next(l for l in lines if l.startswith("%c"))[9:12]
    if system not in ("GPS", "TAI", "UTC"):
        raise SystemExit("time system %s is not converted" % system)
    records, epoch, flag = [], None, 0
    for line in lines:
        if line.startswith("*"):
            f = line[1:].split()
            seconds = decimal.Decimal(f[5])
            whole = int(seconds)
            start = ntp_seconds(*(int(v) for v in f[:5]), 0)
            if system == "UTC":
                # 23:59:60 stays second 86400 of its day.
                day = start // SECONDS_PER_DAY * SECONDS_PER_DAY
                sod = start - day + seconds
                leap = None
                if whole == 60:
                    leap = next(o for n, o in steps if n == day + SECONDS_PER_DAY)
            else:
                tai = start + seconds + (TAI_MINUS_GPS if system == "GPS" else 0)
                day, sod, leap = utc_of_atomic(tai, steps)
            if leap is not None:
                flag = leap
            epoch = (day // SECONDS_PER_DAY + MJD_AT_1900, sod, flag)
        elif line.startswith("P") and epoch is not None:
            xyz = [decimal.Decimal(line[4 + 14 * k:18 + 14 * k]) * 1000 for k in range(3)]
            if any(v != 0 for v in xyz):  # 0, 0, 0: no position
                records.append(epoch + tuple(xyz))
    if not records:
        raise SystemExit("no positions")

    def calendar(mjd, sod):
        d = datetime.date(1858, 11, 17) + datetime.timedelta(days=mjd)
        s = int(min(sod, SECONDS_PER_DAY - 1))
        return "%d %d %d %d %d %d" % (d.year, d.month, d.day, s // 3600, s // 60 % 60, s % 60)

    first, last = records[0], records[-1]
    step = (records[1][0] - first[0]) * SECONDS_PER_DAY + int(records[1][1] - first[1]) if len(records) > 1 else 0
    out = ["H1 CPF  2  CNE 2008  8 30  6 243 1 %s from an SP3 file" % args.target,
           "H2 %s %s %s %s %s %d 1 1 %s 0 0 1" % (ILRS_ID, SIC, NORAD, calendar(first[0], first[1]),
                                                calendar(last[0], last[1]), step, args.frame),
           "H9"]
    for mjd, sod, flag, x, y, z in records:
        out.append("10 0 %5d %13.6f %2d %17.3f %17.3f %17.3f" % (mjd, sod, flag, x, y, z))
    out.append("99")
    with open(args.cpf, "w") as stream:
        stream.write("\n".join(out) + "\n")


if __name__ == "__main__":
    sys.exit(main())
