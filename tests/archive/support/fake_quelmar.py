#!/usr/bin/python3
"""A stand-in for quelmar's --describe and --batch, for the planner's tests while
quelmar itself lacks either: it follows the interface the planner builds on.

  fake_quelmar.py --describe FILE...   the real quelmar's descriptions when it gives them,
                                        else one JSON line per FILE, read with netCDF4
                                        (products of the three sample layouts) and
                                        by hand (pos_vek, SP3, EOF; plain or gzip)
  fake_quelmar.py --batch LIST          each line run by the real quelmar
                                        ($QUELMAR_REAL), one process per line
  fake_quelmar.py ARGS...               the real quelmar with ARGS
"""
import calendar
import gzip
import json
import os
import re
import subprocess
import sys

REAL = os.environ.get("QUELMAR_REAL", "quelmar")
POSVEK_TO_TAI_S = 43200.0 + 19.0
TAI_MINUS_UTC_S = 37.0  # the test data are of 2024
EPOCH_2000 = calendar.timegm((2000, 1, 1, 0, 0, 0))


def text_of(path):
    with open(path, "rb") as stream:
        head = stream.read(2)
    if head == b"\x1f\x8b":
        with gzip.open(path, "rb") as stream:
            return stream.read().decode("latin-1")
    if head == b"\x1f\x9d":
        return subprocess.run(["gzip", "-dc", path], stdout=subprocess.PIPE, check=True).stdout.decode("latin-1")
    with open(path, "rb") as stream:
        return stream.read().decode("latin-1")


def seconds_2000(y, mo, d, h, mi, s):
    return calendar.timegm((y, mo, d, h, mi, 0)) - EPOCH_2000 + s


def describe_orbit(path):
    text = text_of(path)
    if text.startswith("#c") or text.startswith("#d"):
        lines = text.splitlines()
        system = lines[12][9:12]
        offset = {"TAI": 0.0, "GPS": 19.0, "UTC": TAI_MINUS_UTC_S}.get(system, 19.0)
        epochs = [seconds_2000(*map(int, l.split()[1:6]), float(l.split()[6])) + offset
                  for l in lines if l.startswith("* ")]
        sats = sorted({l[1:4] for l in lines if l.startswith("P")})
        return {"format": "sp3", "satellites": sats, "orbit_class": "unknown", "records": len(epochs),
                "first_tai": epochs[0], "last_tai": epochs[-1]}
    if "<Earth_Explorer_File>" in text or "<Earth_Explorer_File " in text:
        taus = re.findall(r"<TAI>TAI=(\d+)-(\d+)-(\d+)T(\d+):(\d+):([\d.]+)</TAI>", text)
        epochs = [seconds_2000(int(a), int(b), int(c), int(d), int(e), float(f)) for a, b, c, d, e, f in taus]
        kind = re.search(r"<File_Type>([^<]*)</File_Type>", text)
        cls = {"AUX_POEORB": "precise", "AUX_RESORB": "restituted"}.get(kind.group(1) if kind else "", "unknown")
        return {"format": "eof", "satellites": [], "orbit_class": cls, "records": len(epochs),
                "first_tai": epochs[0], "last_tai": epochs[-1]}
    records = []
    for line in text.splitlines():
        f = line.split()
        if len(f) >= 7 and f[2].isdigit():
            records.append(float(f[2]) + float(f[3]) + POSVEK_TO_TAI_S)
    if not records:
        raise ValueError("ERROR: %s is no orbit file" % path)
    return {"format": "posvek", "satellites": [], "orbit_class": "precise", "records": len(records),
            "first_tai": records[0], "last_tai": records[-1]}


def describe_product(path):
    import netCDF4
    with netCDF4.Dataset(path) as ds:
        if "data_01" in ds.groups:
            t, layout, offset = ds["data_01"]["time_tai"][:], "grouped", 0.0
        elif "time_01" in ds.variables:
            t, layout, offset = ds["time_01"][:], "sentinel3", TAI_MINUS_UTC_S
        else:
            t, layout = ds["time"][:], "jason"
            offset = float(getattr(ds["time"], "tai_utc_difference", TAI_MINUS_UTC_S))
        mission = getattr(ds, "mission_name", None)
    return {"layout": layout, "rates": [1], "rate": 1, "mission": mission, "epochs": len(t),
            "first_tai": float(t[0]) + offset, "last_tai": float(t[-1]) + offset}


def describe(path):
    try:
        with open(path, "rb") as stream:
            magic = stream.read(4)
        if magic[:3] in (b"CDF", b"\x89HD"):
            d = describe_product(path)
            return dict([("path", path), ("kind", "product")] + [(k, d[k]) for k in d])
        if magic[:2] == b"\x1f\x8b" and path.endswith(".nc.gz"):
            import tempfile
            with gzip.open(path) as src, tempfile.NamedTemporaryFile(suffix=".nc") as tmp:
                tmp.write(src.read())
                tmp.flush()
                d = describe_product(tmp.name)
            return dict([("path", path), ("kind", "product")] + [(k, d[k]) for k in d])
        d = describe_orbit(path)
        return dict([("path", path), ("kind", "orbit")] + [(k, d[k]) for k in d])
    except Exception as error:  # a file that cannot be described is a line
        message = str(error) if str(error).startswith("ERROR") else "ERROR: Cannot read %s" % path
        return {"path": path, "kind": "error", "error": message}


def main(args):
    if args and args[0] == "--describe":
        if len(args) == 1:
            return 1
        # quelmar's own descriptions once it gives them.
        real = subprocess.run([REAL] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if real.returncode == 0 and real.stdout.startswith(b'{"path"'):
            sys.stdout.buffer.write(real.stdout)
            return 0
        for path in args[1:]:
            d = describe(path)
            for key in ("first_tai", "last_tai"):
                if key in d:
                    d[key] = float("%.6f" % d[key])
            sys.stdout.write(json.dumps(d, separators=(",", ":")) + "\n")
        return 0
    if args and args[0] == "--batch":
        with open(args[1], encoding="utf-8") as stream:
            lines = stream.read().splitlines()
        for line in lines:
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            prefix = fields[0]
            with open(prefix + ".report.txt", "wb") as out, open(prefix + ".errors.txt", "wb") as err:
                status = subprocess.run([REAL] + fields[1:] + ["-summary", prefix + ".summary.json"],
                                        stdin=subprocess.DEVNULL, stdout=out, stderr=err).returncode
            with open(prefix + ".status", "w") as stream:
                stream.write("%d\n" % status)
            sys.stdout.write("%d\t%s\n" % (status, prefix))
            sys.stdout.flush()
        return 0
    return subprocess.run([REAL] + args).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
