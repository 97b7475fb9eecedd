"""How a launcher starts its program, and where the programs are."""

import importlib
import os
import sys
from typing import Optional

# The path of the launcher that started this process; None when the package
# was imported otherwise (by the tests).
PROGRAM: Optional[str] = None


def start(command: str, launcher: str) -> None:
    """Runs the `main` of the module `command` of this package on the command line's arguments and
    exits with its status; `launcher` is the launcher's path (its __file__)."""
    global PROGRAM
    PROGRAM = os.path.realpath(launcher)
    module = importlib.import_module("%s.%s" % (__package__, command))
    sys.exit(module.main(sys.argv[1:]))


def program(name: str) -> str:
    """A program of the package beside the one running: ../tools in the source tree, the same folder
    once installed (bin), else the name alone, for the PATH."""
    here = os.path.dirname(PROGRAM) if PROGRAM else os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    for candidate in (os.path.join(here, "..", "tools", name), os.path.join(here, name)):
        if os.access(candidate, os.X_OK):
            return os.path.normpath(candidate)
    return name
