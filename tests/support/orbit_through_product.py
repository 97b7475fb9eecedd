#!/usr/bin/python3
"""A product decoded as stored, and a pos_vek orbit through its own positions.

    orbit_through_product.py PRODUCT --layout NAME --rate HZ --every N
                             [--late-us US] [--ellipsoid NAME|A,INVF] --output FILE

writes to FILE a pos_vek orbit through every N-th valid epoch of PRODUCT at
HZ (1 or 20), read as the layout NAME, its epochs US microseconds late, the
positions converted to Earth-fixed X, Y, Z on the product's own ellipsoid
(its attributes, or the layout's mission default), or on the one --ellipsoid
gives (wgs84, grs80, topex, or the semi-major axis in m and the inverse
flattening).

The tests import it too: LAYOUTS is this module's own reading of each
layout (variables, time scale, ellipsoid), written from the products
themselves and apart from quelmar's code; Product decodes one rate of a
product with it; write_orbit writes the orbit. UTC epochs become TAI with
the IERS leap-second list of Debian's tzdata, read here.
"""

import argparse
import math
import sys
from dataclasses import dataclass
from pathlib import Path

import netCDF4
import numpy as np

LEAP_SECONDS_LIST = Path("/usr/share/zoneinfo/leap-seconds.list")
NTP_TO_2000_S = 3155673600  # s from 1900-01-01 (NTP) to 2000-01-01, 36524 days of 86400 s
TAI_MINUS_GPS_S = 19.0
GPS_ORIGIN_AFTER_2000_S = 43200.0  # pos_vek epochs count from 2000-01-01 12:00:00
PRODUCT_TIME_UNITS = "seconds since 2000-01-01 00:00:00"
M_PER_KM = 1000.0
S_PER_US = 1e-6

# Semi-major axis (m) and inverse flattening of the ellipsoids named on the command line.
ELLIPSOIDS = {
    "wgs84": (6378137.0, 298.257223563),
    "grs80": (6378137.0, 298.257222101),
    "topex": (6378136.3, 298.257),
}

ROLES = ("time", "latitude", "longitude", "altitude", "ssha")
PACKING = ("scale_factor", "add_offset", "_FillValue")


@dataclass(frozen=True)
class Rate:
    """One rate's variables, paths from the root group; ssha: the candidates, in order."""
    time: str
    latitude: str
    longitude: str
    altitude: str
    ssha: tuple = ()


@dataclass(frozen=True)
class Layout:
    time_scale: str  # "TAI" or "UTC"
    axis_attributes: tuple  # the global attributes of the semi-major axis (m), in order
    flattening_attribute: str
    mission_ellipsoid: str  # a key of ELLIPSOIDS where the mission names one, else None
    rates: dict


LAYOUTS = {
    "grouped": Layout("TAI", ("ellipsoid_semi_major_axis", "ellipsoid_axis"), "ellipsoid_flattening", None, {
        1: Rate("data_01/time_tai", "data_01/latitude", "data_01/longitude", "data_01/altitude",
                ("data_01/ku/ssha", "data_01/ka/ssha")),
        20: Rate("data_20/time_tai", "data_20/latitude", "data_20/longitude", "data_20/altitude",
                 ("data_20/ku/ssha", "data_20/ka/ssha")),
    }),
    "sentinel3": Layout("UTC", ("semi_major_ellipsoid_axis",), "ellipsoid_flattening", None, {
        1: Rate("time_01", "lat_01", "lon_01", "alt_01", ("ssha_01_ku",)),
        20: Rate("time_20_ku", "lat_20_ku", "lon_20_ku", "alt_20_ku", ("ssha_20_ku",)),
    }),
    # Also SARAL (1 Hz only) and HY-2B (no ellipsoid, no ssha).
    "jason": Layout("UTC", ("ellipsoid_axis",), "ellipsoid_flattening", None, {
        1: Rate("time", "lat", "lon", "alt", ("ssha",)),
        20: Rate("time_20hz", "lat_20hz", "lon_20hz", "alt_20hz"),  # (time, meas_ind), no ssha
    }),
    # CryoSat-2 Level 1B and Level 2I: 20 Hz only, ssha in Level 2I; WGS84,
    # named only in the variables' comments.
    "cryosat": Layout("TAI", (), None, "wgs84", {
        20: Rate("time_20_ku", "lat_20_ku", "lon_20_ku", "alt_20_ku", ("ssha_20_ku",)),
    }),
}


def text(value):
    """A text attribute up to its first NUL (HY-2B pads its text with garbage)."""
    return str(value).split("\0", 1)[0]


def ellipsoid_from_name(name):
    """(a, f) of a name of ELLIPSOIDS or of "A,INVF"."""
    if name.lower() in ELLIPSOIDS:
        a, inverse_f = ELLIPSOIDS[name.lower()]
    else:
        a, inverse_f = (float(word) for word in name.split(","))
    return a, 1.0 / inverse_f


class LeapSecondTable:
    """TAI - UTC from the IERS list: NTP seconds of each change, offset from then on."""

    def __init__(self, path=LEAP_SECONDS_LIST):
        starts, offsets = [], []
        self.expiry_utc = None
        for line in Path(path).read_text().splitlines():
            if line.startswith("#@"):
                self.expiry_utc = float(line.split()[1]) - NTP_TO_2000_S
            elif line.strip() and not line.startswith("#"):
                ntp, offset = line.split()[:2]
                starts.append(float(ntp) - NTP_TO_2000_S)
                offsets.append(float(offset))
        if self.expiry_utc is None or not starts:
            raise ValueError("%s holds no leap-second table" % path)
        self.starts_utc = np.array(starts)  # UTC s since 2000, 86400 to the day
        self.offsets_s = np.array(offsets)

    def tai_minus_utc(self, utc):
        """TAI - UTC (s) at each of the UTC epochs (s since 2000)."""
        utc = np.asarray(utc, dtype=np.float64)
        if utc.size and (utc.min() < self.starts_utc[0] or utc.max() >= self.expiry_utc):
            raise ValueError("UTC epochs %.6f .. %.6f s lie outside the leap-second table" % (utc.min(), utc.max()))
        return self.offsets_s[np.searchsorted(self.starts_utc, utc, side="right") - 1]


class Product:
    """One rate of a product as stored: for each role (ROLES) the raw values
    flattened in storage order and their packing attributes; the TAI epochs
    (ttai, s since 2000, NaN where the time is fill); valid, the epochs with
    time, position and altitude; the product's ellipsoid (a in m, f) and its
    source ("attribute", "mission default", or None where it states none)."""

    def __init__(self, path, layout_name, rate, leap_seconds=None):
        layout = LAYOUTS[layout_name]
        names = layout.rates[rate]
        self.variables = {}
        with netCDF4.Dataset(path) as nc:
            nc.set_auto_maskandscale(False)
            for role in ROLES:
                candidates = names.ssha if role == "ssha" else (getattr(names, role),)
                found = [name for name in candidates if _find(nc, name) is not None]
                if not found:
                    if role == "ssha":
                        continue
                    raise KeyError("%s has no variable %s" % (path, candidates[0]))
                v = _find(nc, found[0])
                self.variables[role] = (np.asarray(v[:]).ravel(),
                                        {a: v.getncattr(a) for a in PACKING if a in v.ncattrs()})
                if role == "time" and not text(v.getncattr("units")).startswith(PRODUCT_TIME_UNITS):
                    raise ValueError("%s: time units %r" % (path, text(v.getncattr("units"))))
            globals_ = set(nc.ncattrs())
            axis = [name for name in layout.axis_attributes if name in globals_]
            if axis:
                self.ellipsoid = (float(nc.getncattr(axis[0])), float(nc.getncattr(layout.flattening_attribute)))
                self.ellipsoid_source = "attribute"
            elif layout.mission_ellipsoid is not None:
                self.ellipsoid = ellipsoid_from_name(layout.mission_ellipsoid)
                self.ellipsoid_source = "mission default"
            else:
                self.ellipsoid, self.ellipsoid_source = None, None

        raw_time, time_attributes = self.variables["time"]
        valid_time = raw_time != time_attributes["_FillValue"] if "_FillValue" in time_attributes \
            else np.ones(raw_time.shape, bool)
        self.ttai = np.full(raw_time.shape, np.nan)
        if layout.time_scale == "UTC":
            table = leap_seconds or LeapSecondTable()
            utc = raw_time[valid_time]
            self.ttai[valid_time] = utc + table.tai_minus_utc(utc)  # one double addition, as quelmar makes it
        else:
            self.ttai[valid_time] = raw_time[valid_time]
        self.valid = valid_time
        for role in ("latitude", "longitude", "altitude"):
            values, attributes = self.variables[role]
            if "_FillValue" in attributes:
                self.valid &= values != attributes["_FillValue"]

    def decoded(self, role):
        """The role's values unpacked (degrees, m), as float64."""
        values, attributes = self.variables[role]
        return values.astype(np.float64) * attributes.get("scale_factor", 1.0) + attributes.get("add_offset", 0.0)


def rates_of(path, layout_name):
    """The rates (Hz) of the layout whose epochs the product holds."""
    with netCDF4.Dataset(path) as nc:
        return [rate for rate, names in sorted(LAYOUTS[layout_name].rates.items()) if _find(nc, names.time) is not None]


def _find(nc, path):
    """The variable at a path of groups, or None."""
    *groups, name = path.split("/")
    group = nc
    for g in groups:
        if g not in group.groups:
            return None
        group = group.groups[g]
    return group.variables.get(name)


def write_orbit(product, path, every, late_s=0.0, ellipsoid=None):
    """A pos_vek orbit through every `every`-th valid epoch's position, `late_s`
    late, on `ellipsoid` (a, f), by default the product's own."""
    a, f = ellipsoid or product.ellipsoid
    k = np.flatnonzero(product.valid)[::every]
    lat = np.radians(product.decoded("latitude")[k])
    lon = np.radians(product.decoded("longitude")[k])
    h = product.decoded("altitude")[k]
    e2 = f * (2.0 - f)
    n = a / np.sqrt(1.0 - e2 * np.sin(lat) ** 2)
    x = (n + h) * np.cos(lat) * np.cos(lon) / M_PER_KM
    y = (n + h) * np.cos(lat) * np.sin(lon) / M_PER_KM
    z = (n * (1.0 - e2) + h) * np.sin(lat) / M_PER_KM
    lines = []
    for gps, xi, yi, zi in zip(product.ttai[k] - TAI_MINUS_GPS_S - GPS_ORIGIN_AFTER_2000_S + late_s, x, y, z):
        whole = math.floor(gps)
        lines.append("2000-01-01 00:00:00.000000 %d %.9f %.9f %.9f %.9f\n" % (whole, gps - whole, xi, yi, zi))
    Path(path).write_text("".join(lines))
    return len(lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("product")
    parser.add_argument("--layout", required=True, choices=sorted(LAYOUTS))
    parser.add_argument("--rate", required=True, type=int, choices=(1, 20))
    parser.add_argument("--every", required=True, type=int, help="every N-th valid epoch makes a record")
    parser.add_argument("--late-us", type=float, default=0.0, help="the orbit's epochs this late (us)")
    parser.add_argument("--ellipsoid", help="wgs84, grs80, topex or A,INVF (default: the product's own)")
    parser.add_argument("--output", required=True)
    args = parser.parse_args(argv)
    if args.rate not in LAYOUTS[args.layout].rates:
        parser.error("the %s layout has no %d Hz positions" % (args.layout, args.rate))
    product = Product(args.product, args.layout, args.rate)
    ellipsoid = ellipsoid_from_name(args.ellipsoid) if args.ellipsoid else product.ellipsoid
    if ellipsoid is None:
        parser.error("%s states no ellipsoid: give one with --ellipsoid" % args.product)
    records = write_orbit(product, args.output, args.every, args.late_us * S_PER_US, ellipsoid)
    print("%s: %d records" % (args.output, records))


if __name__ == "__main__":
    main(sys.argv[1:])
