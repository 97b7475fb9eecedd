"""The pairs of a comparison of two orbit folders: every orbit file of the reference folder with every
orbit file of the other folder that covers the same satellite over an overlapping span."""

import dataclasses
import os
import re
from typing import List, Sequence, Tuple

from . import formats
from .describe import Orbit
from .plan import Planned


@dataclasses.dataclass
class Pair(Planned):
    """One pair's run: `path` the reference orbit (absolute), `orbit_names` the other's file name;
    the two files relative to their folders, and the satellite's id given with -sat ("" for none)."""
    reference: str = ""
    other: str = ""
    satellite: str = ""


def satellite_keys(orbit: Orbit) -> List[Tuple[str, str]]:
    """(key, id as written) of every satellite the orbit file names: the key the table's name of it
    where quelmar knows it, else the id as written; [] for a file that names none (pos_vek)."""
    names = orbit.satellite_names + [None] * (len(orbit.satellites) - len(orbit.satellite_names))
    return [(name if name else written, written) for written, name in zip(orbit.satellites, names)]


def several(orbit: Orbit) -> bool:
    """Whether the file holds several satellites, of which -sat chooses one."""
    return orbit.format in formats.KNOWN and formats.named(orbit.format).several_satellites \
        and len(orbit.satellites) > 1


def common_satellites(a: Orbit, b: Orbit) -> List[Tuple[str, str]]:
    """(satellite shown in the table, id given with -sat or "") of each satellite both files cover: a
    file that names none covers any (as quelmar compares it with any); a file of several gets the
    satellite's id as it writes it (the reference's where both hold several)."""
    keys_a, keys_b = satellite_keys(a), satellite_keys(b)
    if not keys_a and not keys_b:
        return [("", "")]
    if not keys_a or not keys_b:
        known, orbit = (keys_b, b) if not keys_a else (keys_a, a)
        return [(key, written if several(orbit) else "") for key, written in known]
    ids_b = dict(keys_b)
    common = []
    for key, written in keys_a:
        if key in ids_b:
            chosen = written if several(a) else (ids_b[key] if several(b) else "")
            common.append((key, chosen))
    return common


def pair_name(reference: str, other: str, satellite: str) -> str:
    """NAME of a pair's files in OUT_DIR: the two files' paths in their folders (each / and character
    that is no letter, digit, '.', '-' or '_' as '_'), joined by "__", and the satellite."""
    parts = [reference, other] + ([satellite] if satellite else [])
    return "__".join(re.sub(r"[^A-Za-z0-9._-]", "_", part) for part in parts)


def pair_orbits(references: List[Orbit], others: List[Orbit], reference_dir: str, other_dir: str,
                options: Sequence[str] = ()) -> List[Pair]:
    """Every pair (reference orbit, other orbit, satellite) whose spans overlap (the later first epoch
    before the earlier last one) and that cover a common satellite, in the order of the reference's
    files, then the other's, then the satellites'. Each gets its run's arguments but the summary
    (which the batch adds): the two files, -sat where one is chosen, then `options` (quelmar's own
    options of a comparison, as given)."""
    pairs: List[Pair] = []
    taken = set()
    for a in sorted(references, key=lambda o: o.path):
        for b in sorted(others, key=lambda o: o.path):
            first, last = max(a.first, b.first), min(a.last, b.last)
            if not first < last:
                continue
            ref_rel, other_rel = os.path.relpath(a.path, reference_dir), os.path.relpath(b.path, other_dir)
            for shown, sat in common_satellites(a, b):
                name = base = pair_name(ref_rel, other_rel, sat or shown)
                count = 1
                while name in taken:  # two paths that differ only in the characters replaced
                    count += 1
                    name = "%s__%d" % (base, count)
                taken.add(name)
                args = ["--compare", a.path, b.path] + (["-sat", sat] if sat else []) + list(options)
                pairs.append(Pair(a.path, name, orbit_names=os.path.basename(b.path), args=args,
                                  reference=ref_rel, other=other_rel, satellite=shown))
    return pairs
