#!/usr/bin/python3
"""The coverage of the summary's standard errors over generated products.

    /usr/bin/python3 bench/estimates_coverage.py BUILD_DIR [--products N] [--seed S] [--jobs J] [--quick]

Draws N products (default 300) from a fixed-seed generator: the synthetic
orbit or a real SP3 orbit (the Jason-2, TOPEX and Sentinel-3A excerpts of
tests/fixtures/sp3), 1 Hz (grouped layout, latitude and longitude packed to
1e-6 degree, altitude to 0.1 mm) or 20 Hz (cryosat layout: 1e-7 degree,
1 mm; or the sentinel3 layout, packed as the grouped one), arcs of 2 minutes
to a day, each with a time-tag fault (--late-us) and a radial fault
(--radial-bias-mm) drawn at random, some of them zero. Runs quelmar-samplegen
and quelmar -summary on each, and prints, by orbit, rate and arc, how many
estimates lie within 2 standard errors of the fault put in (the summary's
radial and time-tag biases, and the bias and time offset of its signatures'
radial fit), with the largest
and the RMS of (estimate - truth) / standard error. --quick draws fewer and
shorter products (the CTest version). Exit status 1 when fewer than 95 % of
either of the summary's two lie within 2 standard errors, or a share of the
signatures' two lies more than two binomial standard errors below 95 %
(2 sqrt(0.95 x 0.05 / n) for the n formed), or a run fails.
"""

import json
import math
import os
import subprocess
import sys

import coverage_runs

HERE = os.path.dirname(os.path.abspath(__file__))
SP3 = os.path.join(HERE, "..", "tests", "fixtures", "sp3")
# The real orbits: file, satellite, usable span (s after the first record:
# the interpolation's window needs some records on either side).
REAL_ORBITS = [
    ("ja2_tai_4h.sp3", "L27", 14100.0),
    ("topex_tai_20min.sp3", "L01", 900.0),
    ("s3a_tai_20min.sp3", "L74", 900.0),
]
# Margin kept from either end of a real orbit, s (four 60 s records).
REAL_MARGIN = 240.0
SYNTHETIC_ORBIT = 172800  # s
ARCS = [120.0, 300.0, 1200.0, 3600.0, 14400.0, 86400.0]  # s
QUICK_ARCS = [120.0, 300.0, 1200.0]
DATES = ["2024-03-01", "2019-07-14", "2012-11-30", "2003-05-05"]
LAYOUTS_20HZ = ["cryosat", "sentinel3"]
COVERAGE_WANTED = 0.95
# The estimates counted: the summary's two, and the radial fit's bias and
# time offset of its signatures.
ESTIMATES = ("radial", "time_tag", "signature_bias", "signature_time")
STANDARD_ERRORS = 2.0


def draw(rng, quick):
    """One product's options: a dict of what was drawn and the generator's arguments."""
    real = rng.random() < 0.4
    rate = rng.choice([1, 20])
    arcs = QUICK_ARCS if quick else ARCS
    p = {"rate": rate}
    args = ["--rate", str(rate)]
    if real:
        name, sat, span = rng.choice(REAL_ORBITS)
        usable = span - 2 * REAL_MARGIN
        arcs = [a for a in arcs if a <= usable]
        p["orbit"] = name.split("_")[0]
        args += ["--sp3", os.path.join(SP3, name), "--sat", sat]
    else:
        # An orbit of two days, so that even a day's arc starts anywhere in
        # the first (and holds its own packing errors).
        usable = SYNTHETIC_ORBIT
        p["orbit"] = "synthetic"
        args += ["--date", rng.choice(DATES), "--orbit-duration", "%d" % SYNTHETIC_ORBIT]
    # 20 Hz days are the slow ones: fewer of them.
    arc = rng.choice([a for a in arcs if not (rate == 20 and a > 14400.0 and rng.random() < 0.7)])
    start = (REAL_MARGIN if real else 0.0) + rng.random() * (usable - arc)
    p["arc"] = arc
    args += ["--product-start", "%.3f" % start, "--product-duration", "%.3f" % arc]
    if rate == 20:
        # The TOPEX orbit (1997) takes the TAI layout: its UTC products were
        # a second off until the generator's leap seconds reached back past
        # 1999 (now tested by sample_layouts); the draw is kept as it was, so
        # that the figures stay comparable with the first run's.
        p["layout"] = "cryosat" if p["orbit"] == "topex" else rng.choice(LAYOUTS_20HZ)
        args += ["--layout", p["layout"]]
    p["late_us"] = 0.0 if rng.random() < 0.2 else round(rng.uniform(-200.0, 200.0), 3)
    p["radial_mm"] = 0.0 if rng.random() < 0.2 else round(rng.uniform(-50.0, 50.0), 3)
    args += ["--late-us", repr(p["late_us"]), "--radial-bias-mm", repr(p["radial_mm"])]
    return p, args


def run_one(build, folder, k, p, args):
    """Generates product k and compares it; returns p with the summary's estimates."""
    generator = os.path.join(build, "src", "samplegen", "quelmar-samplegen")
    quelmar = os.path.join(build, "quelmar")
    orbit, product, summary = (os.path.join(folder, "%d.%s" % (k, e)) for e in ("pos", "nc", "json"))
    subprocess.run([generator, "--orbit", orbit, "--product", product] + args, check=True,
                   stdout=subprocess.DEVNULL)
    command = [quelmar, "-posvek", orbit, "-netcdf", product, "-summary", summary]
    if p["rate"] == 20:
        command[1:1] = ["-rate", "20"]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    with open(summary) as f:
        document = json.load(f)
    e = document["estimates"]
    fit = document["signatures"]["radial_fit"]
    for name in (orbit, product, summary):
        os.remove(name)
    p = dict(p)
    p["radial"] = (e["radial_bias_mm"]["value"], e["radial_bias_mm"]["standard_error"])
    p["time_tag"] = (e["time_tag_bias_us"]["value"], e["time_tag_bias_us"]["standard_error"])
    p["signature_bias"] = (fit["bias_mm"]["value"], fit["bias_mm"]["standard_error"])
    p["signature_time"] = (fit["time_offset_us"]["value"], fit["time_offset_us"]["standard_error"])
    return p


def z(p, which):
    """(estimate - truth) / standard error; None where the estimate was not formed (the
    signatures' radial fit on an arc too short to tell its terms apart)."""
    value, error = p[which]
    if value is None or error is None:
        return None
    truth = p["radial_mm"] if which in ("radial", "signature_bias") else p["late_us"]
    return (value - truth) / error


def table(results, key, label):
    groups = {}
    for p in results:
        groups.setdefault(key(p), []).append(p)
    print("%-28s %5s  %-28s %-28s %-28s %-28s" % (label, "n", "radial bias: within 2 se", "time-tag bias: within 2 se",
                                                 "signatures' bias", "signatures' time offset"))
    for k in sorted(groups):
        g = groups[k]
        cells = []
        for which in ESTIMATES:
            zs = [x for x in (z(p, which) for p in g) if x is not None]
            if not zs:
                cells.append("%-28s" % "not formed")
                continue
            inside = sum(abs(x) <= STANDARD_ERRORS for x in zs)
            cells.append("%5.1f%%  max %5.2f rms %4.2f" % (100.0 * inside / len(zs), max(abs(x) for x in zs),
                                                        math.sqrt(sum(x * x for x in zs) / len(zs))))
        print("%-28s %5d  %-28s %-28s %-28s %-28s" % (k, len(g), *cells))
    print()


def main():
    o = coverage_runs.arguments(__doc__, ["build"], "products", (300, 40), 31)
    results = coverage_runs.run_draws(o, draw, lambda folder, k, *case: run_one(o.build, folder, k, *case),
                                      "quelmar-coverage-")

    table(results, lambda p: "%s %2d Hz" % (p["orbit"], p["rate"]), "orbit, rate")
    table(results, lambda p: "%6.0f s %2d Hz" % (p["arc"], p["rate"]), "arc, rate")
    table(results, lambda p: "all", "")
    failed = False
    for which, name in (("radial", "radial bias"), ("time_tag", "time-tag bias"),
                        ("signature_bias", "signatures' radial bias"), ("signature_time", "signatures' time offset")):
        zs = [x for x in (z(p, which) for p in results) if x is not None]
        inside = sum(abs(x) <= STANDARD_ERRORS for x in zs) / len(zs) if zs else 0.0
        # The signatures' two, new, are held to a share not significantly
        # below 95 % (two binomial standard errors), the summary's two to 95 %.
        lowest = COVERAGE_WANTED
        if which.startswith("signature") and zs:
            lowest -= 2.0 * math.sqrt(COVERAGE_WANTED * (1.0 - COVERAGE_WANTED) / len(zs))
        print("%s: %.1f %% of %d estimates within 2 standard errors (%d not formed; at least %.1f %% wanted)" %
              (name, 100.0 * inside, len(zs), len(results) - len(zs), 100.0 * lowest))
        if inside < lowest:
            failed = True
    worst = sorted(results, key=lambda p: -max(abs(z(p, "radial")), abs(z(p, "time_tag"))))[:5]
    print("the largest misses (z = (estimate - truth) / standard error):")
    for p in worst:
        print("  %-10s %2d Hz %6.0f s %-9s late %8.3f us -> %10.4f +- %.4f (z %5.2f); radial %7.3f mm -> "
              "%9.4f +- %.4f (z %5.2f)" % (p["orbit"], p["rate"], p["arc"], p.get("layout", "grouped"), p["late_us"],
                                           p["time_tag"][0], p["time_tag"][1], z(p, "time_tag"), p["radial_mm"],
                                           p["radial"][0], p["radial"][1], z(p, "radial")))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
