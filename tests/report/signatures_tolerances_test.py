#!/usr/bin/python3
"""Each orbit error the sample generator puts into a second orbit comes back
from the signatures of the pair within its tolerance.

    signatures_tolerances_test.py GENERATOR QUELMAR

For each case of CASES: quelmar-samplegen writes a day of the synthetic orbit
and a second orbit with the case's errors (no noise), `quelmar --compare` fits
the pair, and every estimate the case names must lie within its tolerance of the
error put in, over the whole day and on its one full UTC day.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import coverage_runs  # noqa: E402

# The tolerances: translation 0.1 mm, radial bias 0.05 mm, once-per-revolution
# amplitude 0.1 mm and phase 1 degree, time offset 0.1 microsecond; the scale
# and rotations of the seven-parameter transformation 0.01 ppb and 0.01 mas
# (some 0.08 and 0.3 mm at the orbit's radius).
TOLERANCE = {
    "translation": 0.1, "bias": 0.05, "amplitude": 0.1, "phase": 1.0, "time_offset": 0.1,
    "scale": 0.01, "rotation": 0.01,
}

# (name, generator options, the comparison's -helmert and -frame, {estimate: truth})
CASES = [
    ("translation", ["--second-translation-mm", "30,-20,50"], [],
     {"tx": 30.0, "ty": -20.0, "tz": 50.0}),
    ("radial bias", ["--second-radial-bias-mm", "20"], [],
     {"bias": 20.0, "amplitude1": 0.0, "time_offset": 0.0}),
    ("once per revolution", ["--second-once-per-rev-mm", "10", "--second-once-per-rev-phase-deg", "75"], [],
     {"bias": 0.0, "amplitude1": 10.0, "phase1": 75.0, "amplitude2": 0.0, "time_offset": 0.0}),
    ("time offset", ["--second-ahead-us", "30"], [],
     {"bias": 0.0, "amplitude1": 0.0, "time_offset": 30.0}),
    ("all radial terms together", ["--second-radial-bias-mm", "-15", "--second-once-per-rev-mm", "8",
                                   "--second-once-per-rev-phase-deg", "250", "--second-ahead-us", "-45"], [],
     {"bias": -15.0, "amplitude1": 8.0, "phase1": 250.0, "amplitude2": 0.0, "time_offset": -45.0}),
    ("all radial terms in the inertial frame", ["--second-radial-bias-mm", "5", "--second-once-per-rev-mm", "3",
                                                "--second-once-per-rev-phase-deg", "330", "--second-ahead-us", "12"],
     ["3", "inertial"],
     {"bias": 5.0, "amplitude1": 3.0, "phase1": 330.0, "time_offset": 12.0}),
    ("scale and translation", ["--second-scale-ppb", "2", "--second-translation-mm", "-10,5,20"], ["7"],
     {"tx": -10.0, "ty": 5.0, "tz": 20.0, "scale": 2.0, "rx": 0.0, "ry": 0.0, "rz": 0.0}),
]

TOLERANCE_OF = {"tx": "translation", "ty": "translation", "tz": "translation", "bias": "bias",
                "amplitude1": "amplitude", "amplitude2": "amplitude", "phase1": "phase", "time_offset": "time_offset",
                "scale": "scale", "rx": "rotation", "ry": "rotation", "rz": "rotation"}


def estimates(fit, helmert):
    """The named estimates of a radial fit and a Helmert object."""
    e = {"bias": fit["bias_mm"]["value"],
         "amplitude1": fit["once_per_revolution"]["amplitude_mm"]["value"],
         "phase1": fit["once_per_revolution"]["phase_deg"]["value"],
         "amplitude2": fit["twice_per_revolution"]["amplitude_mm"]["value"],
         "time_offset": fit["time_offset_us"]["value"]}
    if helmert is not None:
        for axis in "xyz":
            e["t" + axis] = helmert["translation_mm"][axis]["value"]
            if helmert["rotation_mas"] is not None:
                e["r" + axis] = helmert["rotation_mas"][axis]["value"]
        if helmert["scale_ppb"] is not None:
            e["scale"] = helmert["scale_ppb"]["value"]
    return e


def miss(name, got, truth):
    if name.startswith("phase"):
        return abs((got - truth + 180.0) % 360.0 - 180.0)
    return abs(got - truth)


def main():
    generator, quelmar = sys.argv[1], sys.argv[2]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="quelmar-signatures-") as folder:
        reference, other, product, out = (os.path.join(folder, n) for n in ("a.pos", "b.pos", "p.nc", "s.json"))
        for name, options, pair_options, truth in CASES:
            subprocess.run([generator, "--orbit", reference, "--product", product, "--rate", "0.01",
                            "--second-orbit", other] + options, check=True, stdout=subprocess.DEVNULL)
            s = coverage_runs.pair_signatures(quelmar, reference, other, out, *pair_options)
            full_day = max(s["radial_fit_by_day"], key=lambda d: d["epochs"])
            for where, got in (("the whole span", estimates(s["radial_fit"], s["helmert"])),
                               ("day " + full_day["day"], estimates(full_day, None))):
                for key, value in truth.items():
                    if key not in got:
                        continue
                    tolerance = TOLERANCE[TOLERANCE_OF[key]]
                    off = miss(key, got[key], value)
                    if not off <= tolerance:
                        print("FAIL %s, %s: %s %.6f, put in %.6f (tolerance %g)" %
                              (name, where, key, got[key], value, tolerance))
                        failures += 1
                    else:
                        print("ok   %s, %s: %s %.6f, put in %.6f" % (name, where, key, got[key], value))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
