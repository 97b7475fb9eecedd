"""Tests of quelmar-plot on a comparison of position sources: the radial fit in the argument of
latitude, the figure's data drawn from a comparison's -diffs file, and the command line's refusals.

Environment: QUELMAR_EXE (quelmar) and QUELMAR_SAMPLEGEN, without which the runs are skipped.
"""
import json
import math
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

from quelmar_tools import compare_plot as cp

TOOL = Path(__file__).resolve().parent.parent.parent / "tools" / "quelmar-plot"
QUELMAR = os.environ.get("QUELMAR_EXE", "")
SAMPLEGEN = os.environ.get("QUELMAR_SAMPLEGEN", "")
needs_programs = pytest.mark.skipif(not (QUELMAR and SAMPLEGEN), reason="QUELMAR_EXE and QUELMAR_SAMPLEGEN not set")


def test_fit_recovers_bias_and_terms_and_refuses_a_short_arc():
    rnd = np.random.default_rng(3)
    u = np.linspace(0.0, 3 * 360.0, 3000, endpoint=False)
    noise = rnd.normal(0.0, 0.2, u.size)
    radial = 3.0 + 2.0 * np.cos(np.radians(u - 40.0)) + 0.5 * np.cos(np.radians(2 * u - 300.0)) + noise
    fit = cp.fit_radial(radial, u, np)
    assert fit.bias_mm == pytest.approx(3.0, abs=3 * fit.bias_error_mm)
    assert fit.amplitude_mm[0] == pytest.approx(2.0, abs=0.03)
    assert fit.phase_deg[0] == pytest.approx(40.0, abs=1.0)
    assert fit.amplitude_mm[1] == pytest.approx(0.5, abs=0.03)
    assert fit.phase_deg[1] == pytest.approx(300.0, abs=3.0)
    # Independent errors: the standard error is sigma / sqrt(n) for the bias, sigma sqrt(2 / n) for an amplitude.
    assert fit.bias_error_mm == pytest.approx(0.2 / math.sqrt(u.size), rel=0.1)
    assert fit.amplitude_error_mm[0] == pytest.approx(0.2 * math.sqrt(2 / u.size), rel=0.1)
    # The curve drawn is the fitted terms.
    assert np.allclose(fit.at(u, np), radial - noise, atol=0.05)
    # Half a degree of arc cannot tell the terms apart; fewer epochs than unknowns neither.
    for name, u_short in (("short arc", np.linspace(10.0, 10.5, 50)), ("five epochs", u[:5])):
        short = cp.fit_radial(np.cos(np.radians(u_short)), u_short, np)
        assert (short.bias_mm, short.amplitude_mm) == (None, [None, None]), name


def offset_copy(source: Path, target: Path, dx_km: float) -> None:
    """A pos_vek copy of `source` with every X moved by dx_km."""
    lines = []
    for line in source.read_text().splitlines():
        f = line.split()
        f[4] = "%.9f" % (float(f[4]) + dx_km)
        lines.append(" ".join(f))
    target.write_text("\n".join(lines) + "\n")


@pytest.fixture(scope="module")
def translated(tmp_path_factory):
    """A two-hour orbit, its copy moved 10 mm along X, their comparison's -diffs file and summary, and its
    report."""
    w = tmp_path_factory.mktemp("compare")
    subprocess.run([SAMPLEGEN, "--orbit", w / "a.pos", "--product", w / "p.nc", "--orbit-duration", "7200",
                    "--product-duration", "60"], check=True, stdout=subprocess.DEVNULL)
    offset_copy(w / "a.pos", w / "b.pos", 10e-6)
    report = subprocess.run([QUELMAR, "--compare", w / "a.pos", w / "b.pos", "-diffs", w / "d.nc",
                             "-summary", w / "s.json"], check=True, stdout=subprocess.PIPE)
    (w / "r.txt").write_bytes(report.stdout)
    return w


def plot(*args):
    run = subprocess.run([sys.executable, TOOL] + [str(a) for a in args], capture_output=True, text=True)
    return run.returncode, run.stdout, run.stderr


@needs_programs
def test_figure_draws_the_files_epochs_and_the_fit(translated):
    import netCDF4
    w = translated
    comparison = cp.read_comparison(str(w / "d.nc"), None)
    fit = cp.fit_radial(comparison.components_mm["radial_difference"], comparison.latitude_argument_deg, np)
    fig = cp.compare_figure(comparison, fit, "t")
    axes = {ax.get_label(): ax for ax in fig.axes}
    with netCDF4.Dataset(w / "d.nc") as ds:
        for name, label in cp.COMPONENTS:
            # Each component's points are the file's doubles in mm, every epoch compared.
            drawn = axes[label].lines[0].get_ydata()
            assert np.array_equal(drawn, np.asarray(ds[name][0, :]) * 1000.0)
    assert len(comparison.ttai) == 721 and comparison.skipped == 0
    # The 3-D difference is the translation, 10 mm; in the radial it is once per revolution.
    assert np.allclose(np.sqrt(sum(comparison.components_mm[n] ** 2 for n, _ in cp.COMPONENTS)), 10.0, atol=1e-5)
    assert 5.0 < fit.amplitude_mm[0] < 10.0 and fit.amplitude_mm[1] < 0.1 * fit.amplitude_mm[0]
    lines = {line.get_label(): line for line in axes["fit"].lines}
    assert np.allclose(lines["fit"].get_ydata(), fit.at(lines["fit"].get_xdata(), np))
    assert np.array_equal(lines["each epoch"].get_xdata(), comparison.latitude_argument_deg)
    # The histogram takes every compared epoch of each component.
    patches = axes["histogram"].patches
    assert [p.get_label() for p in patches] == [label for _, label in cp.COMPONENTS]
    for patch, (name, _) in zip(patches, cp.COMPONENTS):
        counts, _ = np.histogram(comparison.components_mm[name], bins=cp.HISTOGRAM_BINS)
        assert counts.sum() == 721
        assert patch.get_xy()[:, 1].max() == counts.max()
    assert fig._suptitle.get_text().splitlines()[1:] == [
        "source 2 against the reference, earth-fixed frame: 721 epochs compared, 0 skipped", cp.fit_text(fit)]


@needs_programs
def test_command_line_on_a_comparison(translated):
    w = translated
    assert plot("-o", w / "x.svg", w / "d.nc") == (0, "", "")
    svg = (w / "x.svg").read_text()
    for text in ["radial [mm]", "argument of latitude [degrees]", "least squares here, no time offset",
                 "Difference = %s − reference %s" % (w / "b.pos", w / "a.pos")]:
        assert text in svg
    # The summary's signatures, when it holds them, give the fit drawn.
    summary = json.loads((w / "s.json").read_text())
    estimate = {"value": 1.25, "standard_error": 0.5}
    summary["pairs"][0]["signatures"] = {"radial_fit": {
        "epochs": 721, "bias_mm": estimate,
        "once_per_revolution": {"amplitude_mm": {"value": 7.5, "standard_error": 0.25},
                                "phase_deg": {"value": 80.0, "standard_error": 2.0}},
        "twice_per_revolution": {"amplitude_mm": {"value": 0.0, "standard_error": 0.25}, "phase_deg": None},
        "time_offset_us": {"value": 3.5, "standard_error": 0.125}}}
    (w / "filled.json").write_text(json.dumps(summary))
    fit = cp.summary_fit(str(w / "filled.json"), 1, 2)
    assert (fit.bias_mm, fit.amplitude_mm, fit.phase_deg, fit.time_offset_us, fit.origin) == (
        1.25, [7.5, 0.0], [80.0, None], 3.5, "summary")
    assert plot("-o", w / "y.svg", "--summary", w / "filled.json", w / "d.nc") == (0, "", "")
    assert ("radial fit (the summary's): bias 1.25 ± 0.500 mm, once per revolution 7.50 ± 0.250 mm at 80.0 ± 2.00°, "
            "twice per revolution 0 ± 0.250 mm at n/a°, time offset 3.50 ± 0.125 µs") in (w / "y.svg").read_text()
    # Null signatures (a quelmar that does not estimate them): fitted here.
    summary["pairs"][0]["signatures"] = None
    (w / "null.json").write_text(json.dumps(summary))
    assert cp.summary_fit(str(w / "null.json"), 1, 2) is None
    assert plot("-o", w / "z.svg", "--summary", w / "null.json", w / "d.nc") == (0, "", "")
    assert "least squares here" in (w / "z.svg").read_text()


@needs_programs
def test_fit_here_agrees_with_quelmars(translated):
    # Without a time offset, the least-squares fit is quelmar's but for its time offset's share.
    comparison = cp.read_comparison(str(translated / "d.nc"), 2)
    here = cp.fit_radial(comparison.components_mm["radial_difference"], comparison.latitude_argument_deg, np)
    quelmar = cp.summary_fit(str(translated / "s.json"), 1, 2)
    assert abs(quelmar.time_offset_us) < 2 * quelmar.time_offset_error_us
    assert here.bias_mm == pytest.approx(quelmar.bias_mm, abs=0.005)
    for k in (0, 1):
        assert here.amplitude_mm[k] == pytest.approx(quelmar.amplitude_mm[k], abs=0.005)
        assert here.phase_deg[k] == pytest.approx(quelmar.phase_deg[k], abs=0.5)


@needs_programs
def test_what_is_no_comparisons_diffs_file_is_refused(translated):
    w = translated
    name = lambda p: str(w / p)  # noqa: E731
    cases = [
        (("-o", w / "x.png", w / "r.txt"), 1, "quelmar-plot: %s is the report of a comparison (quelmar --compare), "
         "which is drawn from its -diffs file: run the comparison with -diffs FILE and draw FILE\n" % "r.txt"),
        (("-o", w / "x.png", w / "s.json"), 1, "quelmar-plot: %s is a comparison's summary, which holds no epochs: "
         "give the comparison's -diffs file, and the summary with --summary\n" % name("s.json")),
        (("-o", w / "x.png", "--pair", "3", w / "d.nc"), 1, "quelmar-plot: cannot read %s as a comparison's -diffs "
         "file: it holds no pair of source 3 (its pairs' other sources: 2)\n" % name("d.nc")),
        (("-o", w / "x.png", "--summary", w / "s.json", w / "r.txt"), 2, "quelmar-plot: --summary and --pair go with "
         "a comparison's -diffs file (quelmar --compare ... -diffs FILE), which %s is not\n" % name("r.txt")),
        (("-o", w / "x.png", "--summary", w / "r.txt", w / "d.nc"), 1, None),
        (("-o", w / "x.png", "--summary", w / "other.json", w / "d.nc"), 1, "quelmar-plot: cannot take the radial fit "
         "from %s: it is the summary of a comparison of other sources (%s, %s, not %s, %s)\n" % (
             name("other.json"), name("b.pos"), name("a.pos"), name("a.pos"), name("b.pos"))),
    ]
    # The summary of the comparison the other way round.
    summary = json.loads((w / "s.json").read_text())
    summary["sources"].reverse()
    (w / "other.json").write_text(json.dumps(summary))
    for args, status, message in cases:
        code, out, err = plot(*args)
        assert (code, out) == (status, ""), args
        if message is not None:
            assert err == message
        else:
            assert err.startswith("quelmar-plot: cannot take the radial fit from %s: " % name("r.txt"))
    assert not (w / "x.png").exists()


def day_points(ax):
    """(label, [(date and hour, value, lower end, upper end)]) of each errorbar series on `ax`."""
    found = []
    for container in ax.containers:
        line, _, (bars,) = container.lines
        points = [(x.strftime("%Y-%m-%d %H"), y, segment[0][1], segment[1][1])
                  for x, y, segment in zip(line.get_xdata(), line.get_ydata(), bars.get_segments())]
        found.append((container.get_label(), points))
    return found


@needs_programs
def test_days_of_the_summary_are_drawn_with_two_standard_errors(translated):
    # The two hours from 00:00:00 GPS are 18 s of 2024-02-29 UTC (two epochs: no fit) and the rest of 2024-03-01:
    # one point of each figure, at the day's middle, its bars 2 standard errors each way.
    w = translated
    comparison = cp.read_comparison(str(w / "d.nc"), None)
    fit = cp.summary_fit(str(w / "s.json"), 1, 2)
    days = json.loads((w / "s.json").read_text())["pairs"][0]["signatures"]["radial_fit_by_day"]
    assert [(d["day"], d["epochs"], d["bias_mm"]["value"] is None) for d in days] == [
        ("2024-02-29", 2, True), ("2024-03-01", 719, False)]
    ax = {a.get_label(): a for a in cp.compare_figure(comparison, fit, "t").axes}["days"]
    bias, once = days[1]["bias_mm"], days[1]["once_per_revolution"]["amplitude_mm"]
    expected = [("bias", [("2024-03-01 11", bias["value"], bias["value"] - 2 * bias["standard_error"],
                           bias["value"] + 2 * bias["standard_error"])]),
                ("once per revolution", [("2024-03-01 13", once["value"], once["value"] - 2 * once["standard_error"],
                                          once["value"] + 2 * once["standard_error"])])]
    assert day_points(ax) == expected
    assert ax.get_title() == "radial fit of each UTC day, ±2 standard errors (summary): 1 of 2 days fitted"
    # Without the summary the fit is made here, which has no days; a summary without days draws none. Neither is
    # a fault: the picture is drawn, and nothing is said on standard error.
    summary = json.loads((w / "s.json").read_text())
    summary["pairs"][0]["signatures"]["radial_fit_by_day"] = []
    (w / "no-days.json").write_text(json.dumps(summary))
    here = cp.fit_radial(comparison.components_mm["radial_difference"], comparison.latitude_argument_deg, np)
    for made, note in ((here, "The fits of each UTC day come from the comparison's summary (--summary FILE)."),
                       (cp.summary_fit(str(w / "no-days.json"), 1, 2), "The summary holds no fit of a UTC day.")):
        ax = {a.get_label(): a for a in cp.compare_figure(comparison, made, "t").axes}["days"]
        assert (ax.containers, [t.get_text() for t in ax.texts]) == ([], [note])
    assert plot("-o", w / "no-days.svg", "--summary", w / "no-days.json", w / "d.nc") == (0, "", "")
    assert "The summary holds no fit of a UTC day." in (w / "no-days.svg").read_text()


def test_days_read_leniently_and_a_day_too_short_does_not_widen_the_axis():
    from matplotlib import dates
    from matplotlib.figure import Figure
    from quelmar_tools import compare_days

    def day(date, bias, once=None, epochs=86400):
        return {"day": date, "epochs": epochs, "bias_mm": bias,
                "once_per_revolution": {"amplitude_mm": once, "phase_deg": None}}

    pair = {"signatures": {"radial_fit_by_day": [
        day("2024-02-29", {"value": 40.0, "standard_error": 900.0}, epochs=2),  # a few seconds: metres of error
        day("2024-03-01", {"value": 1.0, "standard_error": 0.25}, {"value": 2.0, "standard_error": 0.5}),
        day("2024-03-02", {"value": 1.5, "standard_error": None}, {"value": True, "standard_error": 0.5}),
        day("2024-03-03", None, {"value": None, "standard_error": None}),
        {"day": "3 March"}, "not a day"]}}
    days = compare_days.days_of(pair)
    assert [(d.day.isoformat(), d.epochs, d.estimates) for d in days] == [
        ("2024-02-29", 2, ((40.0, 900.0), (None, None))), ("2024-03-01", 86400, ((1.0, 0.25), (2.0, 0.5))),
        ("2024-03-02", 86400, ((1.5, None), (None, None))), ("2024-03-03", 86400, ((None, None), (None, None)))]
    assert compare_days.fitted(days) == 3
    ax = Figure().add_subplot()
    # Of the bars 1800, 0.5, 0 and 1 mm long, the first is beyond ten times their median: its point is on the
    # axis, its bar runs beyond it. Every day is on the axis whole.
    assert compare_days.draw_days(ax, days) == 1
    low, high = ax.get_ylim()
    assert low < 0.5 and 40.0 < high < 42.0
    assert [n.isoformat() for n in dates.num2date(ax.get_xlim())] == [
        "2024-02-29T00:00:00+00:00", "2024-03-04T00:00:00+00:00"]
    assert [c.get_label() for c in ax.containers] == ["bias", "once per revolution"]
    assert compare_days.draw_days(Figure().add_subplot(), days[3:]) == 0
    assert compare_days.days_of({"signatures": None}) == [] == compare_days.days_of(None)
