"""Tests of quelmar-plot on -diffs files: the binned median of long series,
and the figure of a real -diffs file, drawn through the command line.

Environment: QUELMAR_EXE (quelmar) and QUELMAR_SAMPLEGEN, without which the figure is skipped.
"""
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

from quelmar_tools import diffs_plot as qp

TOOL = Path(__file__).resolve().parent.parent.parent / "tools" / "quelmar-plot"
QUELMAR = os.environ.get("QUELMAR_EXE", "")
SAMPLEGEN = os.environ.get("QUELMAR_SAMPLEGEN", "")


def test_binned_median_gives_medians_spread_and_holes():
    # 20 Hz for 1000 s, a hole of 500 s, 1000 s more; a step of 10 between halves.
    t = np.concatenate([np.arange(0, 1000, 0.05), np.arange(1500, 2500, 0.05)])
    y = np.where(t < 1200, 0.0, 10.0) + np.tile([-1.0, 0.0, 1.0, 0.0], len(t) // 4)
    centre, median, low, high, per_bin = qp.binned_median(t, y, 100, np)
    assert per_bin == 400
    assert int(np.sum(np.isnan(centre))) == 1  # one break, at the hole
    finite = ~np.isnan(centre)
    assert np.all(median[finite & (centre < 1200)] == 0.0)
    assert np.all(median[finite & (centre > 1200)] == 10.0)
    assert np.all(high[finite] - low[finite] == 2.0)


@pytest.mark.skipif(not (QUELMAR and SAMPLEGEN), reason="QUELMAR_EXE and QUELMAR_SAMPLEGEN not set")
def test_figure_of_a_diffs_file(tmp_path):
    w = tmp_path
    subprocess.run([SAMPLEGEN, "--orbit", w / "o.pos", "--product", w / "p.nc", "--product-start", "21600",
                    "--product-duration", "600", "--late-us", "100"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run([QUELMAR, "-posvek", w / "o.pos", "-netcdf", w / "p.nc", "-diffs", w / "d.nc"],
                   check=True, stdout=subprocess.DEVNULL)
    run = subprocess.run([sys.executable, TOOL, "-o", w / "d.svg", w / "d.nc"], capture_output=True, text=True)
    assert (run.returncode, run.stdout, run.stderr) == (0, "", "")
    svg = (w / "d.svg").read_text()
    for text in ["radial [mm]", "along-track [mm]", "cross-track [mm]", "600 epochs compared", "time-tag bias 99."]:
        assert text in svg
    # Not a -diffs file after all: a netCDF-4 file without its variables.
    run = subprocess.run([sys.executable, TOOL, "-o", w / "x.png", w / "p.nc"], capture_output=True, text=True)
    assert run.returncode == 1
    assert "cannot read" in run.stderr
    assert "as a quelmar -diffs file" in run.stderr
