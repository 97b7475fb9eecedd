"""The orbit formats quelmar reads, as `quelmar --formats` lists them: the one table of them is quelmar's own."""

import dataclasses
import json
from typing import Dict, List


@dataclasses.dataclass(frozen=True)
class OrbitFormat:
    format: str               # --describe's "format" ("sp3")
    option: str               # the option that gives quelmar a file of it ("-sp3")
    name: str                 # what prose calls it ("SP3")
    several_satellites: bool  # whether a file may hold several satellites, of which -sat chooses one


# The formats of the quelmar this process runs, in its table's order; filled by `learn`.
KNOWN: Dict[str, OrbitFormat] = {}


def learn(listing: str) -> None:
    """Takes the formats from `listing`, the standard output of `quelmar --formats` (one JSON object a line)."""
    KNOWN.clear()
    for line in listing.splitlines():
        if line.strip():
            d = json.loads(line)
            KNOWN[d["format"]] = OrbitFormat(d["format"], d["option"], d["name"], bool(d["several_satellites"]))


def named(fmt: str) -> OrbitFormat:
    """The format whose --describe name is `fmt`; KeyError for one quelmar does not list."""
    return KNOWN[fmt]


def names() -> List[str]:
    """What prose calls each format, in table order."""
    return [f.name for f in KNOWN.values()]
