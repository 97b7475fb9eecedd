"""The options of quelmar --compare that a comparison of two orbit folders passes to each pair's run:
their spellings and the values quelmar takes, checked here before any run so that a value quelmar
would refuse fails the command line once instead of every pair."""

import math
import re
import sys
from typing import Callable, List, NamedTuple, Optional, Tuple

from .faults import UsageError


def _step_value(text: str) -> bool:
    """Whether quelmar takes `text` as -step: the whole word a number to strtod (decimal or
    hexadecimal, after white space; no trailing character), finite, above 0 and not so small that
    strtod reports an underflow (below the smallest normal double)."""
    match = _STEP.fullmatch(text)
    if not match:
        return False
    number = match.group(1)
    unsigned = number.lstrip("+-")
    try:
        value = float.fromhex(number) if unsigned[:2] in ("0x", "0X") else float(number)
    except (ValueError, OverflowError):  # a hexadecimal exponent beyond the double's range
        return False
    return math.isfinite(value) and value >= sys.float_info.min


# strtod's subject sequence in the C locale: leading white space (isspace), a sign, then a decimal
# significand with an optional exponent or a hexadecimal one with an optional binary exponent. Its
# infinity and NaN are left out: quelmar refuses them. Python's float() is laxer (underscores between
# digits, white space after the number), hence the pattern.
_STEP = re.compile(r"[ \t\n\v\f\r]*([+-]?(?:(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?"
                   r"|0[xX](?:[0-9a-fA-F]+\.?[0-9a-fA-F]*|\.[0-9a-fA-F]+)(?:[pP][+-]?[0-9]+)?))")


class PassedOption(NamedTuple):
    """One option passed to each pair's run: quelmar's spelling, its value's name in the usage, what it
    takes (as quelmar's message of a refused value says it), and whether a value is taken."""
    option: str
    metavar: str
    takes: str
    accepts: Callable[[str], bool]


# In the order they are passed to quelmar, whatever the command line's.
PASSED = (
    PassedOption("-frame", "NAME", "earth-fixed or inertial", lambda v: v in ("earth-fixed", "inertial")),
    PassedOption("-helmert", "N", "3 or 7", lambda v: v in ("3", "7")),
    PassedOption("-step", "S", "a number of seconds above 0", _step_value),
)
# "[-frame NAME] [-helmert N] [-step S]", as the usage gives them.
USAGE = " ".join("[%s %s]" % (p.option, p.metavar) for p in PASSED)
_BY_SPELLING = {spelling: p for p in PASSED for spelling in (p.option, "-" + p.option)}


def passed_option(word: str) -> Optional[PassedOption]:
    """The option `word` spells, as quelmar takes it (one dash or two), None when it is none of them."""
    return _BY_SPELLING.get(word)


def take(word: str, rest: List[str], given: dict) -> List[str]:
    """Takes the option `word` (one of PASSED, see passed_option) and its value, the first of `rest`,
    into `given` (option -> value; a later value of an option wins, as in quelmar); returns the words
    after the value. Raises UsageError without a value or with one quelmar does not take."""
    p = passed_option(word)
    if not rest:
        raise UsageError("%s needs a value: %s" % (p.option, p.takes))
    if not p.accepts(rest[0]):
        raise UsageError('%s takes %s, not "%s"' % (p.option, p.takes, rest[0]))
    given[p.option] = rest[0]
    return rest[1:]


def arguments(given: dict) -> List[str]:
    """The options given, as the words of each pair's quelmar --compare, in PASSED's order."""
    return [word for p in PASSED if p.option in given for word in (p.option, given[p.option])]


def help_text() -> str:
    """The options and what they take, for --help: "-frame NAME (earth-fixed or inertial), ..."."""
    return ", ".join("%s %s (%s)" % (p.option, p.metavar, p.takes) for p in PASSED)


def described(options: List[str]) -> str:
    """How the pairs were compared, for the page: the command of each pair with its options."""
    return " ".join(["quelmar --compare REFERENCE OTHER"] + options)


def options_of(record) -> Tuple[str, ...]:
    """The options of a comparison's record (comparison.json's "options"), () where it holds none or
    they are not a list of strings."""
    options = record.get("options") if isinstance(record, dict) else None
    if isinstance(options, list) and all(isinstance(o, str) for o in options):
        return tuple(options)
    return ()
