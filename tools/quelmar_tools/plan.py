"""The plan: the orbit that covers each described product, and the arguments of its run."""

import bisect
import dataclasses
import datetime
import json
import math
import os
import sys
from typing import Dict, List, Optional, Tuple

from . import formats
from .describe import Orbit
from .table import POSVEK_TO_TAI_S, STATUS_NOT_PLANNED, STATUS_UNREADABLE, product_name, tsv_escape, write_atomic
from .table import PLAN_FILE, PLAN_STATE, PRODUCT_LIST

# An orbit covers a product when it reaches this far (s) beyond the product's
# first and last epochs: the interpolation needs four samples on each side of
# an epoch at up to 2 min sampling. Of a pos_vek file joined before (after)
# the files a product spans, only the records this close to their boundary
# are kept.
ORBIT_MARGIN_S = 600.0

# The IERS list of leap seconds (tzdata) that quelmar reads too, and the NTP
# seconds (from 1900-01-01) at 2000-01-01 00:00:00 UTC, where TAI seconds count from.
LEAP_SECONDS_LIST = "/usr/share/zoneinfo/leap-seconds.list"
NTP_AT_2000 = 3155673600

PLAN_HEADER = "product\torbit\treason"
# Orbit classes, best first.
CLASS_RANK = {"precise": 0, "restituted": 1, "unknown": 2, "predicted": 3}


@dataclasses.dataclass
class Planned:
    """One product's run (or why it has none)."""
    path: str                   # the product, absolute
    name: str                   # NAME of its files in OUT_DIR
    orbit_names: str = ""       # the orbit files' names, joined by +
    args: List[str] = dataclasses.field(default_factory=list)  # quelmar's arguments; [] when it does not run
    note: str = ""              # the row's remark from the plan
    reason: str = ""            # why this orbit, or why none
    error: str = ""             # the message of a product that does not run
    status: int = 0             # the row's status when it does not run
    join: Optional[List[Tuple[str, Optional[float], Optional[float]]]] = None  # pos_vek files to join
    joined_path: str = ""
    first_tai: Optional[float] = None  # the product's first epoch as described, TAI s; None when not described

    @property
    def file(self) -> str:
        return os.path.basename(self.path.rstrip("/"))


def class_rank(orbit_class: str) -> int:
    return CLASS_RANK.get(orbit_class, len(CLASS_RANK))


@dataclasses.dataclass
class Candidate:
    """An orbit that may serve a product: one orbit file, or a chain of pos_vek files to join."""
    start: float                # the first and last epochs it covers, TAI s
    end: float
    orbit_class: str
    format: str
    names: str                  # the orbit files' names, joined by +
    option: str                 # quelmar's option for its format
    path: str                   # the orbit file; "" for a chain of several files, joined later
    parts: Optional[List[Tuple[str, Optional[float], Optional[float]]]]  # posvek_chain's parts, or None
    order: int                  # its place among the candidates, the last tie-breaker

    def overlaps(self, first: float, last: float) -> bool:
        """Whether it holds an epoch of the product [first, last] (TAI s)."""
        return not (self.start > last or self.end < first)

    def margin(self, first: float, last: float) -> float:
        """The shorter of its reaches before and after the product; when it does not cover the whole
        product, minus the part of the product it does not cover."""
        margin = min(first - self.start, self.end - last)
        if margin >= 0:
            return margin
        return min(self.end, last) - max(self.start, first) - (last - first)

    def tier(self, first: float, last: float) -> int:
        """0 when it covers the product with ORBIT_MARGIN_S on both sides, 1 with less, 2 when it covers
        only part of it."""
        margin = min(first - self.start, self.end - last)
        return 0 if margin >= ORBIT_MARGIN_S else 1 if margin >= 0 else 2

    def rank(self, first: float, last: float) -> Tuple[int, int, float, int]:
        """Its place among the candidates for the product, best first: the tier, the orbit class, the
        longer margin, the order."""
        return self.tier(first, last), class_rank(self.orbit_class), -self.margin(first, last), self.order


_leap_steps = None


def leap_steps() -> List[Tuple[float, int]]:
    """(TAI s since 2000 from which it holds, TAI - UTC in s) of each step of the leap-second list, in
    order; [] when the list cannot be read."""
    global _leap_steps
    if _leap_steps is None:
        _leap_steps = []
        try:
            with open(LEAP_SECONDS_LIST, encoding="ascii") as listing:
                for line in listing:
                    fields = line.split("#", 1)[0].split()
                    if len(fields) >= 2:
                        offset = int(fields[1])
                        _leap_steps.append((int(fields[0]) - NTP_AT_2000 + offset, offset))
        except (OSError, ValueError):
            _leap_steps = []
    return _leap_steps


def tai_text(tai: float) -> str:
    """"TAI 10000.000000 = 2000-01-01T02:46:08Z": TAI seconds since 2000-01-01 and the UTC date of the
    second they lie in; the seconds alone within a leap second or before the list's first step."""
    text = "TAI %.6f" % tai
    steps = leap_steps()
    at = bisect.bisect_right([t for t, _ in steps], tai) - 1
    if at < 0 or not math.isfinite(tai):
        return text
    if at + 1 < len(steps) and tai >= steps[at + 1][0] - (steps[at + 1][1] - steps[at][1]):
        return text  # an inserted leap second: no UTC count names it
    utc = datetime.datetime(2000, 1, 1) + datetime.timedelta(seconds=math.floor(tai - steps[at][1]))
    return text + utc.strftime(" = %Y-%m-%dT%H:%M:%SZ")


def seconds_text(seconds: float) -> str:
    """A duration of a plan's reason: always in seconds, so that reasons compare, with days beside it from
    two days on."""
    days = " (%.1f d)" % (seconds / 86400.0) if abs(seconds) >= 2 * 86400 else ""
    return "%.0f s%s" % (seconds, days)


def posvek_chain(first: float, last: float, posveks: List[Orbit]):
    """The pos_vek files a product [first, last] (TAI s) needs, in time order.

    Returns (start, end, parts) or None when no pos_vek file overlaps the
    product: start and end the chain's coverage (TAI s), parts (file, low,
    high) with the bounds (pos_vek s, None for none) of the records kept: the
    files the product overlaps whole, and the file before (after) them when
    the product starts (ends) within ORBIT_MARGIN_S of their first (last)
    epoch, of which only the records within ORBIT_MARGIN_S of the first
    epoch of the files after it (of its own first epoch) are kept.
    """
    # A file that only touches the span (its last record at the product's first epoch, as day files
    # that repeat the midnight record do) is the file before, not one the product spans.
    whole = [o for o in posveks if o.first < last and o.last > first] or \
        [o for o in posveks if o.first <= last and o.last >= first]
    if not whole:
        return None
    whole.sort(key=lambda o: (o.first, o.path))
    start, end = whole[0].first, max(o.last for o in whole)
    parts: List[Tuple[str, Optional[float], Optional[float]]] = [(o.path, None, None) for o in whole]
    if first - start < ORBIT_MARGIN_S:
        before = [o for o in posveks if o.first < start and o.last >= start - ORBIT_MARGIN_S and o not in whole]
        if before:
            b = max(before, key=lambda o: (o.last, o.path))
            low = start - ORBIT_MARGIN_S
            parts.insert(0, (b.path, low - POSVEK_TO_TAI_S, None))
            start = max(b.first, low)
    if end - last < ORBIT_MARGIN_S:
        after = [o for o in posveks if o.last > end and o.first <= end + ORBIT_MARGIN_S and o not in whole]
        if after:
            a = min(after, key=lambda o: (o.first, o.path))
            high = a.first + ORBIT_MARGIN_S
            parts.append((a.path, None, high - POSVEK_TO_TAI_S))
            end = max(end, min(a.last, high))
    return start, end, parts


class OrbitIndex:
    """The orbits by first record, to find those near a product without looking at every one."""

    def __init__(self, orbits: List[Orbit]):
        self.orbits = sorted(orbits, key=lambda o: (o.first, o.path))
        self.firsts = [o.first for o in self.orbits]
        self.longest = max((o.last - o.first for o in self.orbits), default=0.0)

    def overlapping(self, low: float, high: float) -> List[Orbit]:
        """The orbits with a record in [low, high] (TAI s), or spanning it, in their first record's order."""
        begin = bisect.bisect_left(self.firsts, low - self.longest)
        end = bisect.bisect_right(self.firsts, high)
        return [o for o in self.orbits[begin:end] if o.last >= low]


def other_satellites(satellite: Optional[str], orbit: Orbit) -> List[str]:
    """The satellites `orbit` is of when the product of `satellite` (the table's name; None when
    quelmar does not know it) is none of them and quelmar knows them all, so that a run would refuse
    the pair; [] when the orbit may be the product's (it names none, or one quelmar does not know)."""
    names = orbit.satellite_names
    if satellite is None or not names or satellite in names or any(n is None for n in names):
        return []
    return list(names)


def plan_product(path: str, description: dict, orbits, orbit_dir: str) -> Planned:
    """The orbit of one described product (among `orbits`, a list or an OrbitIndex), and the arguments
    of its run."""
    planned = Planned(path, product_name(path))
    first, last = description.get("first_tai"), description.get("last_tai")
    if not isinstance(first, (int, float)) or not isinstance(last, (int, float)):
        planned.status = STATUS_NOT_PLANNED
        planned.error = "ERROR: %s holds no epochs: no orbit can be chosen for it" % path
        planned.reason = "no epochs"
        return planned
    mission = description.get("mission")
    satellite = description.get("satellite") if isinstance(description.get("satellite"), str) else None
    # Only orbits this near can cover the product or be joined to those that do.
    if not isinstance(orbits, OrbitIndex):
        orbits = OrbitIndex(orbits)
    every_orbit = orbits.orbits
    orbits = orbits.overlapping(first - 2 * ORBIT_MARGIN_S, last + 2 * ORBIT_MARGIN_S)

    candidates: List[Candidate] = []

    posveks = [o for o in orbits if o.format == "posvek"]
    chain = posvek_chain(first, last, posveks)
    if chain:
        start, end, parts = chain
        names = "+".join(os.path.basename(p) for p, _, _ in parts)
        candidates.append(Candidate(start, end, "precise", "posvek", names, "-posvek",
                                    parts[0][0] if len(parts) == 1 else "", parts, 0))
    # Orbits of another satellite than the product's, which a run refuses: file (satellites).
    others = []
    for order, orbit in enumerate(o for o in orbits if o.format != "posvek"):
        theirs = other_satellites(satellite, orbit)
        if theirs:
            if orbit.first <= last and orbit.last >= first:
                others.append("%s (%s)" % (os.path.basename(orbit.path), ", ".join(theirs)))
            continue
        candidates.append(Candidate(orbit.first, orbit.last, orbit.orbit_class, orbit.format,
                                    os.path.basename(orbit.path), formats.named(orbit.format).option, orbit.path, None,
                                    order + 1))
    candidates = [c for c in candidates if c.overlaps(first, last)]
    if not candidates and others:
        planned.status = STATUS_NOT_PLANNED
        planned.error = "ERROR: No orbit of %s in %s covers %s (TAI %.6f to %.6f); orbits of other satellites " \
            "do: %s" % (satellite, orbit_dir, path, first, last, "; ".join(others))
        planned.reason = "no orbit of %s overlaps the product, only orbits of other satellites: %s" % (
            satellite, "; ".join(others))
        return planned
    if not candidates:
        planned.status = STATUS_NOT_PLANNED
        span = ("its orbits span %s to %s" % (tai_text(min(o.first for o in every_orbit)),
                                              tai_text(max(o.last for o in every_orbit)))
                if every_orbit else "it holds no orbit")
        planned.error = "ERROR: No orbit in %s covers %s (%s to %s); %s" % (orbit_dir, path, tai_text(first),
                                                                          tai_text(last), span)
        planned.reason = "no orbit overlaps the product"
        return planned
    candidates.sort(key=lambda c: c.rank(first, last))
    best = candidates[0]
    tier, names, option, orbit_path, parts = best.tier(first, last), best.names, best.option, best.path, best.parts
    orbit_class, fmt, start, end = best.orbit_class, best.format, best.start, best.end
    planned.orbit_names = names
    kind = "%s %s" % (orbit_class, formats.named(fmt).name)
    if parts and len(parts) > 1:
        kind += ", %d files joined" % len(parts)
    if tier == 2:
        # The run's skipped epochs say the rest; the row stays the one a run gives.
        coverage = "only part covered: covers %s of the product's %s" % (
            seconds_text(min(end, last) - max(start, first)), seconds_text(last - first))
    else:
        coverage = "covers the product with %s before and %s after" % (
            seconds_text(first - start), seconds_text(end - last))
    rivals = len(candidates) - 1
    planned.reason = "%s; %s%s" % (kind, coverage, "; best of %d orbits" % (rivals + 1) if rivals else "")
    if others:
        planned.reason += "; %d orbit%s of other satellites left out" % (len(others), "" if len(others) == 1 else "s")
    if parts and len(parts) > 1:
        planned.join = parts
    args = [option, orbit_path]
    chosen = next((o for o in orbits if o.path == orbit_path), None)
    sats = chosen.satellites if chosen and formats.named(fmt).several_satellites else []
    if len(sats) > 1 and satellite is not None and satellite in chosen.satellite_names:
        # The product's satellite among several: its id in the file.
        args += ["-sat", sats[chosen.satellite_names.index(satellite)]]
    elif len(sats) > 1 and isinstance(mission, str) and mission in sats:
        args += ["-sat", mission]
    planned.args = args + ["-netcdf", path, "-threads", "1"]
    # A product of 20 Hz positions alone (CryoSat-2) is read at that rate;
    # --describe counts its epochs there.
    rates = description.get("rates")
    if isinstance(rates, list) and 1 not in rates and 20 in rates:
        planned.args += ["-rate", "20"]
    return planned


class Planner:
    """Plans products as their descriptions come, keeping what the products planned so far took: their
    output names, and the joined orbits they share."""

    def __init__(self, orbits: List[Orbit], orbit_dir: str, out: Optional[str]):
        self.orbits, self.orbit_dir, self.out = OrbitIndex(orbits), orbit_dir, out
        self.names: Dict[str, str] = {}
        self.joined: Dict[tuple, str] = {}

    def add(self, products: List[str], described: Dict[str, dict]) -> List[Planned]:
        """The plans of `products`; a joined orbit's path is OUT_DIR/joined-orbits/NAME.pos, of the first
        product that needs it (none when `out` is None: a plan that is only shown). Joiner writes them."""
        plan = []
        for path in products:
            d = described.get(path, {})
            if d.get("kind") == "product":
                planned = plan_product(path, d, self.orbits, self.orbit_dir)
                first = d.get("first_tai")
                if isinstance(first, (int, float)) and not isinstance(first, bool):
                    planned.first_tai = float(first)
            else:
                planned = Planned(path, product_name(path), status=STATUS_UNREADABLE)
                if d.get("kind") == "error":
                    planned.error = d.get("error") or "ERROR: %s cannot be read" % path
                else:
                    planned.error = "ERROR: %s is no product (quelmar describes it as %s)" % (path, d.get("kind"))
                planned.reason = "not described as a product"
            if planned.name in self.names:
                planned = Planned(path, planned.name, status=STATUS_NOT_PLANNED, reason="name taken",
                                  error="ERROR: %s has the name of %s: their outputs in %s would be the same files"
                                  % (path, self.names[planned.name], self.out))
            else:
                self.names[planned.name] = path
            if planned.join and self.out is not None:
                # Written when a run first needs it (Joiner), so that runs start before every join is done.
                key = tuple(planned.join)
                if key not in self.joined:
                    self.joined[key] = os.path.join(self.out, "joined-orbits", "%s.pos" % planned.name)
                planned.joined_path = planned.args[1] = self.joined[key]
            plan.append(planned)
        return plan


def write_plan(out: str, plan: List[Planned]) -> None:
    lines = [PLAN_HEADER + "\n"]
    for p in plan:
        lines.append("\t".join(tsv_escape(x) for x in (p.file, p.orbit_names, p.reason)) + "\n")
    write_atomic(os.path.join(out, PLAN_FILE), "".join(lines))
    # What gathering needs to make a row of a run whose task ended before it did, and the page a
    # product's start where its run compared nothing.
    state = [{"path": p.path, "name": p.name, "orbit": p.orbit_names, "note": p.note, "runs": bool(p.args),
              "first_tai": p.first_tai} for p in plan]
    write_atomic(os.path.join(out, PLAN_STATE), json.dumps(state, indent=0) + "\n")
    write_atomic(os.path.join(out, PRODUCT_LIST), "".join(p.path + "\n" for p in plan))


def print_plan(plan: List[Planned]) -> None:
    sys.stdout.write(PLAN_HEADER + "\n")
    for p in plan:
        sys.stdout.write("%s\t%s\t%s\n" % (p.file, p.orbit_names or "-", p.error or p.reason))


