"""The Python tools' pytest suite (tests/archive, tests/plot): the package quelmar_tools from the source
tree's tools/ folder, for the tests that import it.

The programs under test come from the environment: QUELMAR_EXE (quelmar) and QUELMAR_SAMPLEGEN (the
sample generator); the tests that run them are skipped without them. CTest runs the suite
(tests/CMakeLists.txt)."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))

import pytest


@pytest.fixture(autouse=True, scope="session")
def orbit_formats_of_quelmar():
    """The orbit formats of the quelmar under test (`quelmar --formats`), as the archive check learns them
    when it starts, for the tests that plan without running the check."""
    program = os.environ.get("QUELMAR_EXE")
    if program:
        from quelmar_tools import formats
        formats.learn(subprocess.run([program, "--formats"], check=True, stdout=subprocess.PIPE,
                                     text=True).stdout)
