"""The radial fits of each UTC day of a comparison's pair (its summary's
signatures.radial_fit_by_day): the bias and the once-per-revolution amplitude of each day, read
from the pair and drawn against the day with error bars of 2 standard errors, in one pair's
picture (compare_plot) and in the trends of a comparison of orbit folders (compare_trends)."""

import datetime
import math
import statistics
from typing import List, NamedTuple, Optional, Sequence, Tuple

# The figures drawn of each day: label, keys of the estimate under the day's fit.
SERIES = (("bias", ("bias_mm",)), ("once per revolution", ("once_per_revolution", "amplitude_mm")))
# The error bars' half length, in standard errors.
ERROR_BAR_STANDARD_ERRORS = 2.0
# A day's point is drawn at the middle of the UTC day, each series moved from it by its offset so that
# neither hides the other: the bias an hour before, the amplitude an hour after.
MIDDAY = datetime.timedelta(hours=12)
SERIES_OFFSETS = (datetime.timedelta(hours=-1), datetime.timedelta(hours=1))
# What the days' axis says of them.
DAYS_AXIS_LABEL = "UTC day (the bias left of its middle, the amplitude right of it)"
# Error bars longer than this many times the median of the day's bars (a day of a few seconds, whose
# terms the fit can barely tell apart: metres) do not widen the axis, which every point's value
# still does: they run beyond it.
WIDE_BAR_FACTOR = 10.0
# The room above and below the points and bars, as a share of their span (of the value, or 1 mm,
# when they span nothing).
AXIS_MARGIN = 0.05


class DayFit(NamedTuple):
    """One UTC day's radial fit: its date, its epochs, and (value, standard error) in mm of each
    SERIES figure, Nones where the summary gives none (a day too short to fit)."""
    day: datetime.date
    epochs: Optional[int]
    estimates: Tuple[Tuple[Optional[float], Optional[float]], ...]


def _number(value) -> Optional[float]:
    """A JSON number as a finite float, None for anything else (null, a boolean, text)."""
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        return None
    return float(value)


def days_of(pair) -> List[DayFit]:
    """The day fits of a summary's pair (a dict, anything else holding none), in the summary's (time)
    order; an entry without a valid "day" ("YYYY-MM-DD") is left out."""
    signatures = pair.get("signatures") if isinstance(pair, dict) else None
    days = signatures.get("radial_fit_by_day") if isinstance(signatures, dict) else None
    found = []
    for entry in days if isinstance(days, list) else []:
        if not isinstance(entry, dict):
            continue
        try:
            day = datetime.date.fromisoformat(str(entry.get("day")))
        except ValueError:
            continue
        estimates = []
        for _, keys in SERIES:
            node = entry
            for key in keys:
                node = node.get(key) if isinstance(node, dict) else None
            node = node if isinstance(node, dict) else {}
            value, error = _number(node.get("value")), _number(node.get("standard_error"))
            estimates.append((value, error) if value is not None else (None, None))
        epochs = entry.get("epochs")
        found.append(DayFit(day, epochs if isinstance(epochs, int) and not isinstance(epochs, bool) else None,
                            tuple(estimates)))
    return found


def fitted(days: Sequence[DayFit]) -> int:
    """How many of `days` have a figure of any SERIES."""
    return sum(1 for d in days if any(value is not None for value, _ in d.estimates))


def draw_days(ax, days: Sequence[DayFit]) -> int:
    """Draws on `ax` each SERIES figure of every day that has it at the day's middle (moved by the
    series' SERIES_OFFSETS), with error bars of
    ERROR_BAR_STANDARD_ERRORS standard errors (none where the summary gives no error), as one
    errorbar container per series labelled as SERIES, the axis spanning every one of `days` whole;
    returns how many bars run beyond the axis (see WIDE_BAR_FACTOR). Draws nothing and returns 0 when
    no day has a figure."""
    drawn = []
    for index, (label, _) in enumerate(SERIES):
        points = [(datetime.datetime.combine(d.day, datetime.time()) + MIDDAY + SERIES_OFFSETS[index],
                   d.estimates[index])
                  for d in days if d.estimates[index][0] is not None]
        if not points:
            continue
        bars = [ERROR_BAR_STANDARD_ERRORS * e if e is not None else 0.0 for _, (_, e) in points]
        ax.errorbar([t for t, _ in points], [v for _, (v, _) in points], yerr=bars, fmt="o", markersize=4,
                    capsize=3, elinewidth=1, label=label)
        drawn += [(v, b) for (_, (v, _)), b in zip(points, bars)]
    if not drawn:
        return 0
    median = statistics.median(b for _, b in drawn)
    kept = [(v, b) for v, b in drawn if b <= WIDE_BAR_FACTOR * median]
    low = min([v for v, _ in drawn] + [v - b for v, b in kept])
    high = max([v for v, _ in drawn] + [v + b for v, b in kept])
    margin = AXIS_MARGIN * ((high - low) if high > low else max(1.0, abs(high)))
    low, high = low - margin, high + margin
    ax.set_ylim(low, high)
    # Every day of the pair, fitted or not, whole on the axis.
    ax.set_xlim(datetime.datetime.combine(min(d.day for d in days), datetime.time()),
                datetime.datetime.combine(max(d.day for d in days), datetime.time()) + 2 * MIDDAY)
    return sum(1 for v, b in drawn if v - b < low or v + b > high)


def beyond_text(beyond: int) -> str:
    """", N error bars beyond the axis" for a title or label, "" for none."""
    return ", %d error bar%s beyond the axis" % (beyond, "" if beyond == 1 else "s") if beyond else ""
