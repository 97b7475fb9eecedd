"""The Python tools' pytest suite (tests/archive, tests/plot): the package quelmar_tools from the source
tree's tools/ folder, for the tests that import it.

The programs under test come from the environment: QUELMAR_EXE (quelmar) and QUELMAR_SAMPLEGEN (the
sample generator); the tests that run them are skipped without them. CTest runs the suite
(tests/CMakeLists.txt)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
