"""The page of a comparison of two orbit folders (OUT_DIR/index.html, standard library only), and the
folder's pairs as the page and the trend plots read them.

For each pair NAME, OUT_DIR holds NAME.row.tsv (its row of the table), NAME.summary.json (the
comparison's summary, empty when the run failed), NAME.report.txt and NAME.errors.txt, and with
--plots NAME.diffs.nc and NAME.plot.png; for the whole comparison pairs.tsv, comparison.json (the folders compared), orbits-left-out.tsv and the trend plots
trend-compare-*.png.
"""

import datetime
import html
import json
import os
import urllib.parse
from dataclasses import dataclass, field
from typing import Dict, List, Optional, Tuple

from .compare_options import described, options_of
from .compare_table import COLUMNS, COMPARISON_FILE
from .page import PAGE_NAME, figures_html, page_html, tai_text
from .table import LEFT_OUT_FILE, RESULT_NOTHING_COMPARED, RESULT_OK, read_text, tsv_unescape, write_atomic

# The trend plots that quelmar-plot --archive draws into a comparison's folder, with their captions,
# in the page's order.
TREND_PLOTS = (
    ("trend-compare-radial-bias.png", "Radial bias of each pair against its first compared epoch, "
                                      "±1 standard error"),
    ("trend-compare-once-per-revolution.png", "Once-per-revolution radial amplitude of each pair, "
                                              "±1 standard error"),
    ("trend-compare-translations.png", "Helmert translations x, y, z of each pair, ±1 standard error"),
    ("trend-compare-by-day.png", "Radial bias and once-per-revolution amplitude of each UTC day of each pair, "
                                 "±2 standard errors"),
)
# A pair's files: suffix and link text, in link order.
PAIR_FILES = ((".report.txt", "report"), (".summary.json", "summary"), (".errors.txt", "errors"),
              (".diffs.nc", "diffs"), (".plot.png", "plot"))
# The columns shown as numbers.
NUMERIC = set(COLUMNS[5:-1]) | {"status"}


@dataclass
class ComparedPair:
    """One pair of the folder: its row's cells by column, and its summary's pair (None without one)."""
    name: str
    cells: Dict[str, str]
    pair: Optional[dict] = None
    files: Dict[str, str] = field(default_factory=dict)  # link text -> file name in the folder

    def number(self, column: str) -> Optional[float]:
        """The row's figure in `column`, None where the cell is empty."""
        try:
            return float(self.cells.get(column, ""))
        except ValueError:
            return None

    def estimate(self, *keys):
        """(value, standard error) of the estimate under the pair's signatures at `keys`, Nones where
        there is none."""
        node = self.pair.get("signatures") if isinstance(self.pair, dict) else None
        for key in keys:
            node = node.get(key) if isinstance(node, dict) else None
        if not isinstance(node, dict):
            return None, None
        value, error = node.get("value"), node.get("standard_error")
        return (value if isinstance(value, (int, float)) else None,
                error if isinstance(error, (int, float)) else None)


@dataclass
class ComparisonFolder:
    out_dir: str
    reference_dir: str
    other_dir: str
    pairs: List[ComparedPair]
    left_out: int
    options: Tuple[str, ...] = ()  # quelmar's options passed to each pair's run (comparison.json)

    def count(self, result: str) -> int:
        return sum(1 for p in self.pairs if p.cells.get("result") == result)


def is_comparison_folder(out_dir: str) -> bool:
    """Whether OUT_DIR holds a comparison of two orbit folders (its comparison.json)."""
    return os.path.isfile(os.path.join(out_dir, COMPARISON_FILE))


def load_comparison(out_dir: str) -> ComparisonFolder:
    """The pairs of the comparison in OUT_DIR in the table's order (reference, other, satellite).
    Raises OSError when the folder cannot be listed."""
    entries = sorted(os.listdir(out_dir))
    try:
        with open(os.path.join(out_dir, COMPARISON_FILE), encoding="utf-8") as stream:
            folders = json.load(stream)
    except (OSError, ValueError):
        folders = {}
    folders = folders if isinstance(folders, dict) else {}
    present = set(entries)
    pairs = []
    for entry in entries:
        if not entry.endswith(".row.tsv") or len(entry) == len(".row.tsv"):
            continue
        name = entry[:-len(".row.tsv")]
        line = read_text(os.path.join(out_dir, entry)).split("\n", 1)[0]
        cells = dict(zip(COLUMNS, (tsv_unescape(c) for c in line.split("\t"))))
        try:
            summary = json.loads(read_text(os.path.join(out_dir, name + ".summary.json")))
            pair = summary["pairs"][0]
        except (ValueError, LookupError, TypeError):
            pair = None
        files = {text: name + suffix for suffix, text in PAIR_FILES if name + suffix in present}
        pairs.append(ComparedPair(name, cells, pair if isinstance(pair, dict) else None, files))
    pairs.sort(key=lambda p: (p.cells.get("reference", ""), p.cells.get("other", ""), p.cells.get("satellite", "")))
    left_out = max(0, len(read_text(os.path.join(out_dir, LEFT_OUT_FILE)).splitlines()) - 1)
    return ComparisonFolder(out_dir, str(folders.get("reference_dir", "")), str(folders.get("other_dir", "")),
                            pairs, left_out, options_of(folders))


def _row(p: ComparedPair) -> str:
    e = html.escape
    result = p.cells.get("result", "")
    css = "" if result == RESULT_OK else (' class="empty"' if result == RESULT_NOTHING_COMPARED else ' class="failed"')
    cells = []
    for column in COLUMNS:
        text = p.cells.get(column, "")
        if column in NUMERIC:
            value = p.number(column)
            shown = tai_text(value) if column in ("first_tai", "last_tai") and value is not None else text
            cells.append('<td class="num" data-sort="%s">%s</td>' % ("" if value is None else repr(value), e(shown)))
        else:
            cells.append('<td class="%s">%s</td>' % ("error" if column == "note" else "name", e(text)))
    links = " ".join('<a href="%s">%s</a>' % (e(urllib.parse.quote(f)), e(text)) for text, f in p.files.items())
    return "<tr%s>%s<td class=\"links\">%s</td></tr>" % (css, "".join(cells), links)


def render_page(folder: ComparisonFolder, now: datetime.datetime) -> str:
    """The page's HTML of the comparison in `folder`, written at `now` (aware, any zone)."""
    e = html.escape
    failed = len(folder.pairs) - folder.count(RESULT_OK) - folder.count(RESULT_NOTHING_COMPARED)
    facts = [("output folder", folder.out_dir), ("reference orbits", folder.reference_dir),
             ("other orbits", folder.other_dir)]
    if folder.options:  # a comparison with quelmar's defaults says nothing of them, as it always did
        facts.append(("pairs compared by", described(list(folder.options))))
    facts += [("orbit files left out", "%d (%s)" % (folder.left_out, LEFT_OUT_FILE)),
              ("page written", now.astimezone(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S UTC"))]
    fact_html = "".join("<dt>%s</dt><dd>%s</dd>" % (e(k), e(v)) for k, v in facts)
    counts = ('<p class="counts" id="counts"><span>%d pairs</span><span class="count-checked">compared: <b>%d</b>'
              '</span><span class="count-empty">nothing compared: <b>%d</b></span><span class="count-failed">'
              'failed: <b>%d</b></span></p>' % (len(folder.pairs), folder.count(RESULT_OK),
                                                folder.count(RESULT_NOTHING_COMPARED), failed))
    figures = figures_html(folder.out_dir, TREND_PLOTS)
    heads = "".join('<th data-type="%s">%s</th>' % ("number" if c in NUMERIC else "text", e(c)) for c in COLUMNS)
    heads += '<th data-type="text">files</th>'
    rows = "\n".join(_row(p) for p in folder.pairs)
    return page_html("quelmar comparison of orbit folders", folder.out_dir, fact_html, counts, figures, "Pairs",
                     """Every pair of an orbit of the reference folder and one of the other folder that cover the
same satellite over an overlapping span, compared by quelmar --compare: differences are other minus
reference, in mm, in the reference's frame. Click a heading to sort by it. Failed rows are red, rows
where nothing was compared yellow. Empty cells: no figure (a failed run, or no signature in the summary).""",
                     heads, rows)


def write_page(folder: ComparisonFolder, now: datetime.datetime) -> str:
    """Writes index.html into the folder (whole or not at all) and returns its path. Raises OSError when
    it cannot be written."""
    path = os.path.join(folder.out_dir, PAGE_NAME)
    write_atomic(path, render_page(folder, now))
    return path
