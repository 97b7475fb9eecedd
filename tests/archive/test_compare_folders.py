"""quelmar-check-archive --compare: two folders of generated orbits, pos_vek and SP3 copies moved by a
known offset, compared pair by pair into the table, the trends and the page.

Environment: QUELMAR_EXE (quelmar), QUELMAR_SAMPLEGEN.
"""

import json
import os
import re
import subprocess
import sys

import pytest

from quelmar_tools import compare_options, compare_page, compare_plan, compare_table, compare_trends, describe, formats
from test_check_archive import PROGRAM, needs_programs, posvek_to_sp3

QUELMAR = os.environ.get("QUELMAR_EXE", "")
SAMPLEGEN = os.environ.get("QUELMAR_SAMPLEGEN", "")
# The first epoch of a generated orbit of 2024-03-01 and 2024-03-05 (00:00:00 GPS), TAI s.
FIRST_TAI = {"2024-03-01": 762566419, "2024-03-05": 762912019}
SPAN_S = 7200


def moved(source, target, dx_km):
    """A pos_vek copy of `source` with every X moved by dx_km."""
    with open(source) as stream, open(target, "w") as out:
        for line in stream:
            f = line.split()
            f[4] = "%.9f" % (float(f[4]) + dx_km)
            out.write(" ".join(f) + "\n")


def run(args, env=None):
    return subprocess.run([sys.executable, PROGRAM] + args, env=env or dict(os.environ, QUELMAR=QUELMAR),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)


@pytest.fixture(scope="module")
def compared(tmp_path_factory):
    """REF holds a pos_vek day, an SP3 file of Sentinel-3A (L74) of another day and a pos_vek day no other
    orbit covers; OTHER the day moved 10 mm along X, the day moved 2 km (beyond any orbit's error), the
    SP3 file moved 10 mm, an SP3 file of Jason-3 (L39) over the Sentinel-3A one's span, and a note."""
    w = str(tmp_path_factory.mktemp("folders"))
    ref, other, gen = (os.path.join(w, d) for d in ("REF", "OTHER", "gen"))
    for d in (ref, os.path.join(ref, "sp3"), other, gen):
        os.makedirs(d)
    for date in ("2024-03-01", "2024-03-05", "2024-03-09"):
        subprocess.run([SAMPLEGEN, "--date", date, "--orbit-duration", str(SPAN_S), "--orbit",
                        os.path.join(gen, date + ".pos"), "--product", os.path.join(gen, "p.nc"),
                        "--product-duration", "60"], check=True, stdout=subprocess.DEVNULL)
    day, sp3_day = os.path.join(gen, "2024-03-01.pos"), os.path.join(gen, "2024-03-05.pos")
    os.rename(day, os.path.join(ref, "2024-03-01.pos"))
    os.rename(os.path.join(gen, "2024-03-09.pos"), os.path.join(ref, "2024-03-09.pos"))
    day = os.path.join(ref, "2024-03-01.pos")
    moved(day, os.path.join(other, "2024-03-01.pos"), 10e-6)
    moved(day, os.path.join(other, "far.pos"), 2.0)
    posvek_to_sp3(sp3_day, os.path.join(ref, "sp3", "s3a.sp3"), "L74")
    moved(sp3_day, os.path.join(gen, "moved.pos"), 10e-6)
    posvek_to_sp3(os.path.join(gen, "moved.pos"), os.path.join(other, "s3a.sp3"), "L74")
    posvek_to_sp3(sp3_day, os.path.join(other, "j3.sp3"), "L39")
    with open(os.path.join(other, "notes.txt"), "w") as stream:
        stream.write("not an orbit\n")
    out = os.path.join(w, "OUT")
    result = run(["--compare", ref, other, out, "--jobs", "2"])
    return w, ref, other, out, result


def no_orbit():
    """Why a file that is no orbit is left out: it names the formats of the quelmar under test (--formats)."""
    return "no orbit of a format quelmar reads (%s), nor a product" % ", ".join(formats.names())


def left_out_warning(other):
    """What standard error says of the note in OTHER, the one file of either folder that is no orbit."""
    return "WARNING: 1 file under %s left out, no orbit quelmar reads:\n  notes.txt: %s\n" % (other, no_orbit())


def report_rms(out, name):
    """The RMS of the report's last line, mm, each to the micrometre as the table gives it."""
    with open(os.path.join(out, name + ".report.txt")) as stream:
        last = stream.read().splitlines()[-1]
    return ["%.3f" % float(v) for v in re.findall(r"= ([0-9.]+) mm", last)]


@needs_programs
def test_table_of_every_pair(compared):
    w, ref, other, out, result = compared
    assert result.returncode == 1  # the pair 2 km apart failed
    assert re.fullmatch(r"3 pairs: 2 compared, 0 nothing compared, 1 failed\npage: %s\ntime: [0-9.]+ s\n"
                        % re.escape(os.path.join(out, "index.html")), result.stdout)
    assert result.stderr == left_out_warning(other)
    day, far, s3a = "2024-03-01.pos__2024-03-01.pos", "2024-03-01.pos__far.pos", "sp3_s3a.sp3__s3a.sp3__Sentinel-3A"
    assert [rms[-1] for rms in (report_rms(out, day), report_rms(out, s3a))] == ["10.000", "10.000"]
    beyond = ("WARNING: The RMS of the position differences of %s from %s, %s m, is beyond any orbit's error "
              "(1000 m): most likely the sources are of different satellites, or their times are wrong"
              % (os.path.join(other, "far.pos"), os.path.join(ref, "2024-03-01.pos"), "2000.000"))

    def fit(name):
        """The radial fit's bias and once-per-revolution amplitude in the pair's summary, with their errors."""
        with open(os.path.join(out, name + ".summary.json")) as stream:
            radial = json.load(stream)["pairs"][0]["signatures"]["radial_fit"]
        return ["%.3f" % radial[a][b] for a, b in (("bias_mm", "value"), ("bias_mm", "standard_error"))] + [
            "%.3f" % radial["once_per_revolution"]["amplitude_mm"][b] for b in ("value", "standard_error")]

    def row(reference, other_file, satellite, status, result, date, name, translation, note=""):
        first = FIRST_TAI[date]
        return "\t".join([reference, other_file, satellite, status, result, str(first), str(first + SPAN_S), "721",
                          "721"] + report_rms(out, name) + fit(name) + translation + [note]) + "\n"

    # The copies are moved along X alone: so are the translations.
    moved_10_mm, moved_2_km = ["10.000", "0.000", "0.000"], ["2000000.000", "0.000", "0.000"]

    with open(os.path.join(out, "pairs.tsv")) as stream:
        table = stream.read()
    assert table == (
        "reference\tother\tsatellite\tstatus\tresult\tfirst_tai\tlast_tai\tepochs\tcompared\tradial_rms_mm\t"
        "along_track_rms_mm\tcross_track_rms_mm\t3d_rms_mm\tradial_bias_mm\tradial_bias_error_mm\t"
        "once_per_revolution_mm\tonce_per_revolution_error_mm\ttranslation_x_mm\ttranslation_y_mm\t"
        "translation_z_mm\tnote\n"
        + row("2024-03-01.pos", "2024-03-01.pos", "", "0", "ok", "2024-03-01", day, moved_10_mm)
        + row("2024-03-01.pos", "far.pos", "", "4", "failed", "2024-03-01", far, moved_2_km, beyond)
        + row("sp3/s3a.sp3", "s3a.sp3", "Sentinel-3A", "0", "ok", "2024-03-05", s3a, moved_10_mm))
    # A translation along X leaves once per revolution in the radial, hardly a bias.
    for name in (day, s3a):
        bias, _, once, _ = (float(v) for v in fit(name))
        assert abs(bias) < 1.0 and 5.0 < once < 10.0
    # --gather on the folder writes the same table again, and the page.
    os.remove(os.path.join(out, "pairs.tsv"))
    os.remove(os.path.join(out, "index.html"))
    again = run(["--gather", out])
    assert (again.returncode, again.stdout, again.stderr) == (1, "", "")
    with open(os.path.join(out, "pairs.tsv")) as stream:
        assert stream.read() == table
    assert os.path.isfile(os.path.join(out, "index.html"))
    # Each pair's run is the comparison of its two files alone.
    lines = []
    for name in os.listdir(out):
        if re.fullmatch(r"list-[0-9]+\.tsv", name):
            with open(os.path.join(out, name)) as stream:
                lines += stream.read().splitlines()
    lines.sort()
    assert lines == sorted("\t".join([os.path.join(out, name), "--compare", os.path.join(ref, r),
                                      os.path.join(other, o)]) for name, r, o in (
        (day, "2024-03-01.pos", "2024-03-01.pos"), (far, "2024-03-01.pos", "far.pos"),
        (s3a, "sp3/s3a.sp3", "s3a.sp3")))
    with open(os.path.join(out, "orbits-left-out.tsv")) as stream:
        assert stream.read() == "folder\torbit_file\treason\n%s\tnotes.txt\t%s\n" % (other, no_orbit())
    # Without quelmar's options, the record of the comparison is the two folders alone.
    with open(os.path.join(out, "comparison.json")) as stream:
        assert stream.read() == json.dumps({"reference_dir": ref, "other_dir": other}) + "\n"


@needs_programs
def test_page_and_trends(compared):
    w, ref, other, out, _ = compared
    with open(os.path.join(out, "index.html"), encoding="utf-8") as stream:
        page = stream.read()
    for text in ["<h1>quelmar comparison of orbit folders</h1>", "<dd>%s</dd>" % ref, "<dd>%s</dd>" % other,
                 "<span>3 pairs</span>", "compared: <b>2</b>", "nothing compared: <b>0</b>", "failed: <b>1</b>",
                 "orbit files left out</dt><dd>1 (orbits-left-out.tsv)"]:
        assert text in page
    assert "pairs compared by" not in page
    for name, _ in compare_page.TREND_PLOTS:
        assert os.path.isfile(os.path.join(out, name)) and '<img src="%s"' % name in page
    rows = re.findall(r"<tr( class=\"[a-z]+\")?><td class=\"name\">([^<]*)</td><td class=\"name\">([^<]*)</td>",
                      page)
    assert rows == [("", "2024-03-01.pos", "2024-03-01.pos"), (' class="failed"', "2024-03-01.pos", "far.pos"),
                    ("", "sp3/s3a.sp3", "s3a.sp3")]
    assert '<a href="sp3_s3a.sp3__s3a.sp3__Sentinel-3A.summary.json">summary</a>' in page
    # The trends draw each pair's signatures at its first compared epoch, in time order.
    folder = compare_page.load_comparison(out)
    fig = compare_trends.draw(folder, *compare_trends.SERIES[2], os.path.join(w, "translations.png"))
    ax = fig.axes[0]
    assert [line.get_label() for line in ax.containers] == ["x", "y", "z"]
    x = ax.containers[0].lines[0]
    assert [round(v, 6) for v in x.get_ydata()] == [10.0, 2000000.0, 10.0]
    assert ax.get_title(loc="left") == "Helmert translations, ±1 standard error — 3 of 3 pairs"
    # A pair without the figure is left out; with none, the picture says so.
    for p, (bias, error) in zip(folder.pairs, [(1.5, 0.25), (None, None), (-2.0, 0.5)]):
        p.pair["signatures"] = {"radial_fit": {"bias_mm": {"value": bias, "standard_error": error}}}
    fig = compare_trends.draw(folder, *compare_trends.SERIES[0], os.path.join(w, "bias.png"))
    bars = fig.axes[0].containers[0]
    assert list(bars.lines[0].get_ydata()) == [1.5, -2.0]
    assert fig.axes[0].get_title(loc="left") == "Radial bias, ±1 standard error — 2 of 3 pairs"
    for p in folder.pairs:
        p.pair = None
    fig = compare_trends.draw(folder, *compare_trends.SERIES[1], os.path.join(w, "empty.png"))
    assert [t.get_text() for t in fig.axes[0].texts] == ["No pair of this comparison has this figure"]
    fig = compare_trends.draw_by_day(folder, os.path.join(w, "no-days.png"))
    assert [t.get_text() for t in fig.axes[0].texts] == ["No pair of this comparison has this figure"]


@needs_programs
def test_trend_of_the_days_draws_every_pairs_days(compared):
    # Each pair's two hours are 18 s of the day before (too few epochs to fit) and the rest of their day: one
    # point of each figure per pair, at the day's middle, with 2 standard errors; the failed pair's (2 km) too.
    w, _, _, out, _ = compared
    folder = compare_page.load_comparison(out)
    fig = compare_trends.draw_by_day(folder, os.path.join(w, "days.png"))
    ax = fig.axes[0]
    bias = ax.containers[0]
    expected = []
    for p in folder.pairs:
        with open(os.path.join(out, p.name + ".summary.json")) as stream:
            days = json.load(stream)["pairs"][0]["signatures"]["radial_fit_by_day"]
        assert len(days) == 2 and days[0]["bias_mm"]["value"] is None
        estimate = days[1]["bias_mm"]
        expected.append((days[1]["day"] + " 11", estimate["value"], 2 * estimate["standard_error"]))
    line, _, (bars,) = bias.lines
    assert [(x.strftime("%Y-%m-%d %H"), y) for x, y in zip(line.get_xdata(), line.get_ydata())] == [
        e[:2] for e in expected]
    assert [s[1][1] - s[0][1] for s in bars.get_segments()] == pytest.approx([2 * e[2] for e in expected])
    # The 2 km pair's once-per-revolution amplitude, some 1.5 km, has 2 standard errors of some 130 m
    # from a residual 2 km away from any orbit's, beyond the axis's margin.
    assert ax.get_title(loc="left") == ("Radial fit of each UTC day, ±2 standard errors — 3 days from 3 of 3 pairs"
                                        ", 1 error bar beyond the axis")
    assert os.path.isfile(os.path.join(out, "trend-compare-by-day.png"))


def estimate(value, error):
    return {"value": value, "standard_error": error}


# A pair's signatures as the summary gives them, each figure told apart from the others.
SIGNATURES = {
    "frame": "earth_fixed",
    "radial_fit": {"epochs": 721, "bias_mm": estimate(1.25, 0.0625),
                   "once_per_revolution": {"amplitude_mm": estimate(7.5, 0.125), "phase_deg": estimate(80.0, 1.0)},
                   "twice_per_revolution": {"amplitude_mm": estimate(0.5, 0.25), "phase_deg": estimate(10.0, 9.0)},
                   "time_offset_us": estimate(-3.0, 0.5)},
    "radial_fit_by_day": [],
    "helmert": {"parameters": 3, "epochs": 721,
                "translation_mm": {"x": estimate(10.0004, 0.01), "y": estimate(-0.0004, 0.02),
                                   "z": estimate(-2.5, 0.03)},
                "scale_ppb": None, "rotation_mas": None},
}


@needs_programs
def test_row_of_a_summary_with_signatures(compared):
    _, _, _, out, _ = compared
    with open(os.path.join(out, "2024-03-01.pos__2024-03-01.pos.summary.json")) as stream:
        summary = json.load(stream)
    summary["pairs"][0]["signatures"] = SIGNATURES
    row = compare_table.pair_row("a", "b", "", "0", "failed", "", json.dumps(summary))
    rms = report_rms(out, "2024-03-01.pos__2024-03-01.pos")
    assert row.split("\t")[9:] == rms + ["1.250", "0.062", "7.500", "0.125", "10.000", "0.000", "-2.500", "\n"]
    assert row.split("\t")[:9] == ["a", "b", "", "0", "ok", "762566419", "762573619", "721", "721"]
    # Not a comparison's summary, or none: the figures empty, the result as given.
    for text in ("", "{}", "[1]", "not json"):
        assert compare_table.pair_row("a", "b", "L74", "1", "failed", "why", text) == \
            "a\tb\tL74\t1\tfailed" + "\t" * 16 + "why\n"


def orbit(path, sats, names, fmt="sp3", first=0.0, last=90000.0):
    return describe.Orbit(path, fmt, list(sats), "precise", 100, first, last, list(names))


@pytest.mark.parametrize("a, b, common", [
    # files that name no satellite (pos_vek) go with any
    (orbit("/a.pos", [], [], "posvek"), orbit("/b.pos", [], [], "posvek"), [("", "")]),
    (orbit("/a.pos", [], [], "posvek"), orbit("/b.sp3", ["L74"], ["Sentinel-3A"]), [("Sentinel-3A", "")]),
    # one satellite by the table's name, whatever the ids; another satellite is no pair
    (orbit("/a.EOF", ["Sentinel-3A"], ["Sentinel-3A"], "eof"), orbit("/b.sp3", ["L74"], ["Sentinel-3A"]),
     [("Sentinel-3A", "")]),
    (orbit("/a.sp3", ["L39"], ["Jason-3"]), orbit("/b.sp3", ["L74"], ["Sentinel-3A"]), []),
    # a satellite quelmar does not know, by its id
    (orbit("/a.sp3", ["L98"], [None]), orbit("/b.sp3", ["L98"], [None]), [("L98", "")]),
    # of a file of several, each common satellite with -sat
    (orbit("/a.sp3", ["L39", "L74"], ["Jason-3", "Sentinel-3A"]), orbit("/b.sp3", ["L74"], ["Sentinel-3A"]),
     [("Sentinel-3A", "L74")]),
    (orbit("/a.pos", [], [], "posvek"), orbit("/b.sp3", ["L39", "L74"], ["Jason-3", "Sentinel-3A"]),
     [("Jason-3", "L39"), ("Sentinel-3A", "L74")]),
])
def test_common_satellites(a, b, common):
    assert compare_plan.common_satellites(a, b) == common


def test_pairs_need_overlapping_spans():
    a = orbit("/r/a.pos", [], [], "posvek", 0.0, 100.0)
    others = [orbit("/o/before.pos", [], [], "posvek", -50.0, 0.0), orbit("/o/in.pos", [], [], "posvek", 99.0, 200.0),
              orbit("/o/after.pos", [], [], "posvek", 100.0, 300.0)]
    pairs = compare_plan.pair_orbits([a], others, "/r", "/o")
    assert [(p.name, p.args, p.reference, p.other) for p in pairs] == [
        ("a.pos__in.pos", ["--compare", "/r/a.pos", "/o/in.pos"], "a.pos", "in.pos")]
    # quelmar's options of a comparison come after the files and -sat, as given.
    several = orbit("/o/two.sp3", ["L39", "L74"], ["Jason-3", "Sentinel-3A"], "sp3", 50.0, 150.0)
    pairs = compare_plan.pair_orbits([a], [several], "/r", "/o", ["-frame", "inertial", "-step", "0.5"])
    assert [p.args for p in pairs] == [
        ["--compare", "/r/a.pos", "/o/two.sp3", "-sat", sat, "-frame", "inertial", "-step", "0.5"]
        for sat in ("L39", "L74")]


COMPARE_TAKES = ("--compare takes REFERENCE_ORBIT_DIR OTHER_ORBIT_DIR OUT_DIR [--jobs N] [-frame NAME] [-helmert N] "
                 "[-step S]")


@pytest.mark.parametrize("args, message", [
    (["--compare", "r", "o"], "ERROR: " + COMPARE_TAKES),
    (["--compare", "r", "o", "out", "--jobs", "0"], "ERROR: --jobs takes a number of batch processes, 1 or more, "
                                                    "not '0'"),
    (["--compare", "r", "o", "out", "--slurm"], "ERROR: " + COMPARE_TAKES),
    (["--compare", "r", "r", "out"], "ERROR: The two orbit folders are one, %s: each orbit would be compared "
                                     "with itself"),
    (["--compare", "r", "x", "out"], "ERROR: No folder x"),
    (["--compaer", "r", "o", "out"], "ERROR: Unknown option --compaer (did you mean --compare?)"),
    # quelmar's options of a comparison, refused as quelmar refuses them, before anything is done
    (["--compare", "r", "o", "out", "-frame", "Inertial"], 'ERROR: -frame takes earth-fixed or inertial, not '
                                                          '"Inertial"'),
    (["--compare", "r", "o", "out", "--jobs", "2", "--helmert", "6"], 'ERROR: -helmert takes 3 or 7, not "6"'),
    (["--compare", "r", "o", "out", "-helmert", "7", "-step", "0"], 'ERROR: -step takes a number of seconds above '
                                                                  '0, not "0"'),
    (["--compare", "r", "o", "out", "-step"], "ERROR: -step needs a value: a number of seconds above 0"),
    (["--compare", "r", "o", "out", "-frame=inertial"], "ERROR: " + COMPARE_TAKES),
    (["--compare", "r", "o", "out", "-sat", "L74"], "ERROR: " + COMPARE_TAKES),
])
def test_command_line_faults(tmp_path, args, message):
    for d in ("r", "o"):
        (tmp_path / d).mkdir()
    env = dict(os.environ, QUELMAR=QUELMAR or "true")
    result = subprocess.run([sys.executable, PROGRAM] + args, env=env, cwd=str(tmp_path), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, universal_newlines=True)
    if "%s" in message:
        message = message % (tmp_path / "r")
    assert (result.returncode, result.stdout, result.stderr.splitlines()[0]) == (2, "", message)
    assert sorted(os.listdir(str(tmp_path))) == ["o", "r"]


@needs_programs
def test_nothing_to_compare(compared, tmp_path):
    # Orbits of days that no orbit of the other folder covers: status 3, no folder made.
    w, ref, _, _, _ = compared
    only = tmp_path / "only"
    only.mkdir()
    os.link(os.path.join(ref, "2024-03-09.pos"), str(only / "x.pos"))
    result = run(["--compare", os.path.join(ref, "sp3"), str(only), str(tmp_path / "out")])
    assert (result.returncode, result.stdout, result.stderr) == (
        3, "", "ERROR: No orbit of %s covers a satellite of an orbit of %s over a common span: nothing to compare\n"
        % (only, os.path.join(ref, "sp3")))
    assert not (tmp_path / "out").exists()


@needs_programs
def test_plots_draw_each_pair_from_its_diffs_file(compared, tmp_path):
    # With --plots, each pair also writes its -diffs file and, where its run succeeded, its picture.
    w, ref, other, _, _ = compared
    out = str(tmp_path / "out")
    result = run(["--plots", "--compare", os.path.join(ref, "sp3"), other, out])
    assert (result.returncode, result.stderr) == (0, left_out_warning(other))
    name = "s3a.sp3__s3a.sp3__Sentinel-3A"
    assert sorted(f for f in os.listdir(out) if f.startswith(name)) == [
        name + suffix for suffix in (".diffs.nc", ".errors.txt", ".plot.png", ".report.txt", ".row.tsv", ".status",
                                     ".summary.json")]
    with open(os.path.join(out, "index.html"), encoding="utf-8") as stream:
        page = stream.read()
    assert '<a href="%s.diffs.nc">diffs</a> <a href="%s.plot.png">plot</a>' % (name, name) in page



# Values of -step, each spelt as quelmar's strtod reads it or not: the archive check must refuse what
# quelmar refuses, and no more, or every pair would fail.
STEPS = ["60", " 60", "60 ", "+0.5", ".5", "5.", "1e2", "1e", "1_0", "0x10", "0x1p-3", "0x", "-5", "0", "1e999",
         "1e-310", "inf", "nan", ""]


@needs_programs
def test_step_values_are_quelmars(tmp_path):
    missing = str(tmp_path / "missing")
    refusal = re.compile(r'ERROR: -step takes a number of seconds above 0, not ".*"\n')
    for value in STEPS:
        run = subprocess.run([QUELMAR, "--compare", missing, missing, "-step", value], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, universal_newlines=True)
        refused_by_quelmar = bool(refusal.match(run.stderr))
        assert refused_by_quelmar or run.stderr.startswith("ERROR: Could not open source"), (value, run.stderr)
        assert compare_options.passed_option("-step").accepts(value) == (not refused_by_quelmar), value


@needs_programs
def test_options_pass_to_each_pair(compared, tmp_path):
    # quelmar's options of a comparison reach each pair's run in their own order, whatever the command
    # line's (a later value winning, as in quelmar), and are recorded in comparison.json and on the page.
    _, ref, other, _, _ = compared
    out = str(tmp_path / "out")
    result = run(["--compare", os.path.join(ref, "sp3"), other, out, "-step", "30", "--frame", "inertial",
                  "-helmert", "3", "--jobs", "1", "-helmert", "7"])
    assert (result.returncode, result.stderr) == (0, left_out_warning(other))
    name = "s3a.sp3__s3a.sp3__Sentinel-3A"
    options = ["-frame", "inertial", "-helmert", "7", "-step", "30"]
    with open(os.path.join(out, "list-0.tsv")) as stream:
        assert stream.read().splitlines() == ["\t".join(
            [os.path.join(out, name), "--compare", os.path.join(ref, "sp3", "s3a.sp3"), os.path.join(other, "s3a.sp3")]
            + options)]
    with open(os.path.join(out, name + ".summary.json")) as stream:
        summary = json.load(stream)
    assert (summary["frame"], summary["helmert_parameters"], summary["step_s"], summary["epochs"]) == (
        "inertial", 7, 30.0, "grid")
    # The grid's whole multiples of 30 s TAI within the reference's 7200 s, which begin and end at 19 s past one.
    assert FIRST_TAI["2024-03-05"] % 30 == 19 and summary["pairs"][0]["epochs"]["compared"] == SPAN_S // 30
    with open(os.path.join(out, "comparison.json")) as stream:
        assert json.load(stream) == {"reference_dir": os.path.join(ref, "sp3"), "other_dir": other,
                                     "options": options}
    with open(os.path.join(out, "index.html"), encoding="utf-8") as stream:
        page = stream.read()
    assert ("<dt>pairs compared by</dt><dd>quelmar --compare REFERENCE OTHER -frame inertial -helmert 7 -step 30"
            "</dd>") in page
