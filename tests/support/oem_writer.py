#!/usr/bin/python3
"""Writes the orbit of one satellite of an SP3 file as a CCSDS orbit
ephemeris message (OEM 2.0) in the Earth-fixed ITRF2014, in its KVN or its
XML form, cut into two segments, for the tests that check that quelmar reads
the message as it reads the SP3 file.

    oem_writer.py SP3_FILE OUT --form kvn|xml [--satellite L39] [--object-name NAME]

The SP3 file is read apart from quelmar: the epoch lines ("*  YYYY MM DD hh
mm ss.ssssssss"), the position records of the satellite (its header's only
one, or --satellite; 0 0 0, no position, is left out) and the time system of
the first "%c" line, GPS or TAI. Each position is written as the SP3 file's
own text (km), so that both readers parse the same digits.

The records are cut where the longest interval between two of them is
longer than twice the median one (a hole: the two segments then meet there,
as two segments of a real file meet at a manoeuvre); without such a hole,
at the middle record, which both segments hold (their shared boundary epoch).
The first segment keeps the SP3 time system; the second is written in UTC,
through the IERS leap-second list of tzdata (/usr/share/zoneinfo/
leap-seconds.list), read here. The KVN form writes calendar dates, the XML
form day-of-year dates ("2024-061T00:00:00.000000Z"), as the real files do.
Velocities, which quelmar does not read but the message requires, are the
central differences of the positions within each segment (one-sided at its
ends), in km/s.

Python's standard library only.
"""

import argparse
import datetime
import statistics
import sys
from xml.sax.saxutils import escape

LEAP_SECONDS_LIST = "/usr/share/zoneinfo/leap-seconds.list"
# NTP seconds (UTC seconds since 1900-01-01 without leap seconds) at 1970-01-01.
NTP_AT_1970 = 2208988800
# TAI - GPS, s.
TAI_MINUS_GPS = 19
# A hole: an interval longer than this many median intervals.
GAP_FACTOR = 2.0
FRAME = "ITRF2014"


class Epoch:
    """An SP3 epoch: its calendar reading (whole seconds) and the text of the
    fraction of its second (".00000000", as written)."""

    def __init__(self, when, fraction):
        self.when = when  # datetime.datetime, whole seconds, in the file's time system
        self.fraction = fraction

    def seconds(self):
        return self.when.timestamp() + float("0" + self.fraction)


def read_sp3(path, satellite):
    """The time system, the satellite and its records (Epoch, x, y, z texts in km)."""
    system = None
    listed = []
    records = []
    epoch = None
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if line.startswith("+ ") and number <= 12:
                listed += [line[9 + 3 * i:12 + 3 * i] for i in range(17)]
            elif line.startswith("%c") and system is None:
                system = line[9:12]
            elif line.startswith("*"):
                fields = line[1:].split()
                seconds = fields[5].split(".")
                when = datetime.datetime(*map(int, fields[:5]), int(seconds[0]), tzinfo=datetime.timezone.utc)
                epoch = Epoch(when, "." + seconds[1] if len(seconds) > 1 else "")
            elif line.startswith("P") and epoch is not None:
                if satellite is None:
                    ids = [s for s in listed if s.strip() and s.strip("0 ")]
                    if len(ids) != 1:
                        sys.exit(f"{path}: the file lists {len(ids)} satellites: give --satellite")
                    satellite = ids[0]
                if line[1:4] != satellite:
                    continue
                x, y, z = (line[4:18].strip(), line[18:32].strip(), line[32:46].strip())
                if float(x) == 0.0 and float(y) == 0.0 and float(z) == 0.0:
                    continue
                records.append((epoch, x, y, z))
    if system not in ("GPS", "TAI"):
        sys.exit(f"{path}: time system {system!r}: only GPS and TAI are written")
    if len(records) < 4:
        sys.exit(f"{path}: {len(records)} records of {satellite}: too few for two segments")
    return system, satellite, records


def tai_minus_utc_table():
    """[(NTP second of the step, TAI - UTC)], from the IERS list of tzdata."""
    steps = []
    with open(LEAP_SECONDS_LIST, encoding="ascii") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            ntp, offset = line.split()[:2]
            steps.append((int(ntp), int(offset)))
    return steps


def utc_of(epoch, system, steps):
    """The same instant as a UTC calendar reading (the fraction unchanged)."""
    tai = epoch.when + datetime.timedelta(seconds=TAI_MINUS_GPS if system == "GPS" else 0)
    # TAI - UTC of the last step at or before the instant (UTC = TAI - offset).
    offset = None
    for ntp, value in steps:
        step_tai = datetime.datetime.fromtimestamp(ntp - NTP_AT_1970, datetime.timezone.utc) + datetime.timedelta(
            seconds=value)
        if step_tai <= tai:
            offset = value
    if offset is None:
        sys.exit(f"{epoch.when}: before the leap-second list")
    return Epoch(tai - datetime.timedelta(seconds=offset), epoch.fraction)


def cut(records):
    """The two segments' records: cut at a hole, or sharing the middle record."""
    t = [r[0].seconds() for r in records]
    intervals = [b - a for a, b in zip(t, t[1:])]
    longest = max(range(len(intervals)), key=lambda i: intervals[i])
    if intervals[longest] > GAP_FACTOR * statistics.median(intervals):
        return records[:longest + 1], records[longest + 1:]
    middle = len(records) // 2
    return records[:middle + 1], records[middle:]


def velocities(segment):
    """Central differences of the positions, km/s, as text."""
    t = [r[0].seconds() for r in segment]
    p = [[float(v) for v in r[1:]] for r in segment]
    out = []
    for i in range(len(segment)):
        a, b = max(i - 1, 0), min(i + 1, len(segment) - 1)
        out.append([f"{(p[b][c] - p[a][c]) / (t[b] - t[a]):.9f}" for c in range(3)])
    return out


def epoch_text(epoch, day_of_year):
    if day_of_year:
        return epoch.when.strftime("%Y-%jT%H:%M:%S") + epoch.fraction + "Z"
    return epoch.when.strftime("%Y-%m-%dT%H:%M:%S") + epoch.fraction


def write_kvn(out, name, segments):
    out.write("CCSDS_OEM_VERS = 2.0\n")
    out.write("COMMENT Written from an SP3 file by the tests' OEM writer\n")
    out.write("CREATION_DATE = 2024-03-02T00:00:00\n")
    out.write("ORIGINATOR = QUELMAR TESTS\n")
    for system, segment in segments:
        out.write("\nMETA_START\n")
        out.write(f"OBJECT_NAME = {name}\nOBJECT_ID = {name}\nCENTER_NAME = EARTH\nREF_FRAME = {FRAME}\n")
        out.write(f"TIME_SYSTEM = {system}\n")
        out.write(f"START_TIME = {epoch_text(segment[0][0], False)}\n")
        out.write(f"STOP_TIME = {epoch_text(segment[-1][0], False)}\n")
        out.write("META_STOP\n\n")
        for (epoch, x, y, z), v in zip(segment, velocities(segment)):
            out.write(f"{epoch_text(epoch, False)} {x} {y} {z} {' '.join(v)}\n")


def write_xml(out, name, segments):
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
    out.write('<oem xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" id="CCSDS_OEM_VERS" version="2.0">\n')
    out.write("  <header>\n    <COMMENT>Written from an SP3 file by the tests' OEM writer</COMMENT>\n")
    out.write("    <CREATION_DATE>2024-062T00:00:00Z</CREATION_DATE>\n    <ORIGINATOR>QUELMAR TESTS</ORIGINATOR>\n")
    out.write("  </header>\n  <body>\n")
    for system, segment in segments:
        out.write("    <segment>\n      <metadata>\n")
        for key, value in (("OBJECT_NAME", name), ("OBJECT_ID", name), ("CENTER_NAME", "EARTH"), ("REF_FRAME", FRAME),
                           ("TIME_SYSTEM", system), ("START_TIME", epoch_text(segment[0][0], True)),
                           ("STOP_TIME", epoch_text(segment[-1][0], True))):
            out.write(f"        <{key}>{escape(value)}</{key}>\n")
        out.write("      </metadata>\n      <data>\n")
        for (epoch, x, y, z), v in zip(segment, velocities(segment)):
            out.write(f"        <stateVector>\n          <EPOCH>{epoch_text(epoch, True)}</EPOCH>\n")
            for axis, value in zip("XYZ", (x, y, z)):
                out.write(f'          <{axis} units="km">{value}</{axis}>\n')
            for axis, value in zip("XYZ", v):
                out.write(f'          <{axis}_DOT units="km/s">{value}</{axis}_DOT>\n')
            out.write("        </stateVector>\n")
        out.write("      </data>\n    </segment>\n")
    out.write("  </body>\n</oem>\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("sp3")
    parser.add_argument("out")
    parser.add_argument("--form", choices=("kvn", "xml"), required=True)
    parser.add_argument("--satellite")
    parser.add_argument("--object-name")
    args = parser.parse_args()
    system, satellite, records = read_sp3(args.sp3, args.satellite)
    first, second = cut(records)
    steps = tai_minus_utc_table()
    segments = [(system, first), ("UTC", [(utc_of(e, system, steps), x, y, z) for e, x, y, z in second])]
    with open(args.out, "w", encoding="ascii") as out:
        (write_kvn if args.form == "kvn" else write_xml)(out, args.object_name or satellite, segments)


if __name__ == "__main__":
    main()
