#!/usr/bin/python3
"""The coverage of the signatures' standard errors over generated orbit pairs.

    /usr/bin/python3 bench/signatures_coverage.py GENERATOR QUELMAR [--pairs N] [--seed S] [--jobs J] [--quick]

Draws N pairs (default 1200; --quick 400) from a fixed-seed generator: the
synthetic orbit over 3 hours to 3 days (--quick: 3 hours to a day), and a second orbit of it
(quelmar-samplegen --second-orbit) with a random error of 0.5 to 10 mm in
each of radial, along-track and cross-track, independent from record to
record or correlated over up to 10 minutes, and either the radial family of
errors (a radial bias of +-50 mm, a once-per-revolution term of 5 to 30 mm at
any phase, a time offset of +-100 us, each zero one time in five) or the frame
family (a translation of +-50 mm on each axis; with the seven-parameter
transformation one time in two, a scale of +-5 ppb). Fits each pair with
`quelmar --compare` and prints, by family and arc, how many
estimates lie within 2 standard errors of the error put in, with the largest
and the RMS of z = (estimate - truth) / standard error. The amplitude and the
phase of the once-per-revolution term are counted where the amplitude is at
least 5 of its standard errors, where their linearisation holds. --quick
draws fewer and shorter pairs (the CTest version, some 10 s). Exit status 1
when the share of an estimate within 2 standard errors lies significantly
below 95 % (by more than two binomial standard errors of the share,
2 sqrt(0.95 x 0.05 / n) for n estimates: 2.2 % at n = 400) over every arc,
the 3-hour ones (1.6 revolutions) too, or a run fails.
"""

import math
import os
import subprocess
import sys

import coverage_runs

ARCS = [10800, 21600, 43200, 86400, 172800, 259200]  # s
QUICK_ARCS = [10800, 21600, 43200, 86400]
COVERAGE_WANTED = 0.95
STANDARD_ERRORS = 2.0
# The once-per-revolution amplitude and phase are counted from this many
# standard errors of the amplitude on.
LINEAR_AMPLITUDE = 5.0


def maybe_zero(rng, value):
    return 0.0 if rng.random() < 0.2 else value


def draw(rng, quick):
    """One pair's truth and the generator's and the fit's arguments."""
    arc = rng.choice(QUICK_ARCS if quick else ARCS)
    noise = round(rng.uniform(0.5, 10.0), 3)
    correlation = 0.0 if rng.random() < 0.3 else round(rng.uniform(20.0, 600.0), 1)
    p = {"arc": arc, "noise_mm": noise, "correlation_s": correlation, "seed": rng.randrange(1, 1 << 30)}
    args = ["--orbit-duration", str(arc), "--second-noise-mm", repr(noise), "--second-noise-seconds",
            repr(correlation), "--seed", str(p["seed"])]
    pair_args = []
    if rng.random() < 0.5:
        p["family"] = "radial"
        p["bias"] = maybe_zero(rng, round(rng.uniform(-50.0, 50.0), 3))
        p["amplitude1"] = maybe_zero(rng, round(rng.uniform(5.0, 30.0), 3))
        p["phase1"] = round(rng.uniform(0.0, 360.0), 3)
        p["time_offset"] = maybe_zero(rng, round(rng.uniform(-100.0, 100.0), 3))
        args += ["--second-radial-bias-mm", repr(p["bias"]), "--second-once-per-rev-mm", repr(p["amplitude1"]),
                 "--second-once-per-rev-phase-deg", repr(p["phase1"]), "--second-ahead-us", repr(p["time_offset"])]
    else:
        p["family"] = "frame"
        for axis in "xyz":
            p["t" + axis] = maybe_zero(rng, round(rng.uniform(-50.0, 50.0), 3))
        args += ["--second-translation-mm", "%r,%r,%r" % (p["tx"], p["ty"], p["tz"])]
        if rng.random() < 0.5:
            p["family"] = "frame, 7 parameters"
            p["scale"] = maybe_zero(rng, round(rng.uniform(-5.0, 5.0), 4))
            p["rx"] = p["ry"] = p["rz"] = 0.0
            args += ["--second-scale-ppb", repr(p["scale"])]
            pair_args = ["7"]
    return p, args, pair_args


def run_one(generator, quelmar, folder, k, p, args, pair_args):
    """Generates pair k and fits it; returns p with the estimates as (value, standard error)."""
    reference, other, product, out = (os.path.join(folder, "%d.%s" % (k, e)) for e in ("a.pos", "b.pos", "nc", "json"))
    subprocess.run([generator, "--orbit", reference, "--product", product, "--rate", "0.001",
                    "--second-orbit", other] + args, check=True, stdout=subprocess.DEVNULL)
    s = coverage_runs.pair_signatures(quelmar, reference, other, out, *pair_args)
    for name in (reference, other, product):
        os.remove(name)
    fit, helmert = s["radial_fit"], s["helmert"]
    got = {"bias": fit["bias_mm"], "amplitude1": fit["once_per_revolution"]["amplitude_mm"],
           "phase1": fit["once_per_revolution"]["phase_deg"], "time_offset": fit["time_offset_us"]}
    for axis in "xyz":
        got["t" + axis] = helmert["translation_mm"][axis]
        if helmert["rotation_mas"] is not None:
            got["r" + axis] = helmert["rotation_mas"][axis]
    if helmert["scale_ppb"] is not None:
        got["scale"] = helmert["scale_ppb"]
    p = dict(p)
    p["estimates"] = {k: (v["value"], v["standard_error"]) for k, v in got.items() if k in p}
    return p


def z(p, key):
    value, error = p["estimates"][key]
    off = value - p[key]
    if key == "phase1":
        off = (off + 180.0) % 360.0 - 180.0
    return off / error


def counted(p, key):
    """Whether the estimate `key` of pair p is counted (its linearisation holds)."""
    if key not in p["estimates"]:
        return False
    if key in ("amplitude1", "phase1"):
        value, error = p["estimates"]["amplitude1"]
        return p["amplitude1"] > 0.0 and value >= LINEAR_AMPLITUDE * error
    return True


KEYS = ["bias", "amplitude1", "phase1", "time_offset", "tx", "ty", "tz", "scale", "rx", "ry", "rz"]


def table(results, key_of, label):
    groups = {}
    for p in results:
        groups.setdefault(key_of(p), []).append(p)
    print("%-30s %5s  %s" % (label, "pairs", "estimate: within 2 se, max |z|, rms z"))
    for g in sorted(groups):
        cells = []
        for key in KEYS:
            zs = [z(p, key) for p in groups[g] if counted(p, key)]
            if zs:
                inside = sum(abs(x) <= STANDARD_ERRORS for x in zs)
                cells.append("%s %5.1f%% (%d) max %.2f rms %.2f" % (
                    key, 100.0 * inside / len(zs), len(zs), max(abs(x) for x in zs),
                    math.sqrt(sum(x * x for x in zs) / len(zs))))
        print("%-30s %5d  %s" % (g, len(groups[g]), "; ".join(cells)))
    print()


def main():
    o = coverage_runs.arguments(__doc__, ["generator", "quelmar"], "pairs", (1200, 400), 35)
    results = coverage_runs.run_draws(o, draw, lambda folder, k, *case: run_one(o.generator, o.quelmar, folder, k, *case),
                                      "quelmar-signatures-coverage-")

    table(results, lambda p: "%s %6d s" % (p["family"], p["arc"]), "family, arc")
    table(results, lambda p: "%s, %s" % (p["family"], "white" if p["correlation_s"] == 0.0 else "correlated"),
          "family, noise")
    failed = False
    print("every arc:")
    for key in KEYS:
        zs = [z(p, key) for p in results if counted(p, key)]
        if not zs:
            continue
        inside = sum(abs(x) <= STANDARD_ERRORS for x in zs) / len(zs)
        lowest = COVERAGE_WANTED - 2.0 * math.sqrt(COVERAGE_WANTED * (1.0 - COVERAGE_WANTED) / len(zs))
        print("%-12s %5.1f %% of %d estimates within 2 standard errors (at least %.1f %% wanted)" %
              (key, 100.0 * inside, len(zs), 100.0 * lowest))
        if inside < lowest:
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
