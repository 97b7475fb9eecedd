"""What the coverage benchmarks (estimates_coverage.py, signatures_coverage.py)
share: their command line, the runs of their draws, and the signatures of a pair."""

import argparse
import concurrent.futures
import json
import os
import random
import subprocess
import tempfile


def arguments(doc, positional, count_option, counts, seed):
    """The command line: `positional` names, then --COUNT_OPTION N (default
    counts[0], or counts[1] with --quick), --seed S (default `seed`), --jobs J
    (default 2), --quick. Returns the options, their count filled in."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    for name in positional:
        parser.add_argument(name)
    parser.add_argument("--" + count_option, dest="count", type=int, default=None)
    parser.add_argument("--seed", type=int, default=seed)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--quick", action="store_true")
    o = parser.parse_args()
    if o.count is None:
        o.count = counts[1] if o.quick else counts[0]
    return o


def run_draws(o, draw, run_one, prefix):
    """Draws o.count pairs or products with draw(rng, quick), the generator seeded with o.seed, and
    runs run_one(folder, k, *drawn) on o.jobs threads in a temporary folder; the results in the order
    drawn."""
    rng = random.Random(o.seed)
    drawn = [draw(rng, o.quick) for _ in range(o.count)]
    with tempfile.TemporaryDirectory(prefix=prefix) as folder:
        with concurrent.futures.ThreadPoolExecutor(max_workers=o.jobs) as pool:
            return list(pool.map(lambda kd: run_one(folder, kd[0], *kd[1]), enumerate(drawn)))


def pair_signatures(quelmar, reference, other, summary, helmert="3", frame="earth-fixed"):
    """The signatures of `other` against `reference` (two orbit files), as `quelmar --compare` writes them
    into its summary (pairs[0].signatures): the summary goes to `summary`, which is removed."""
    subprocess.run([quelmar, "--compare", reference, other, "-summary", summary, "-helmert", helmert,
                    "-frame", frame], check=True, stdout=subprocess.DEVNULL)
    with open(summary) as f:
        signatures = json.load(f)["pairs"][0]["signatures"]
    os.remove(summary)
    return signatures
