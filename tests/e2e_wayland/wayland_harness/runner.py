"""Runs the Wayland end-to-end tests with the X11 harness's runner and tally,
which run.sh reports.

    python3 -m wayland_harness.runner [test names ...]

Without names, every tests/e2e_wayland/test_*.py is run.
"""

import sys
from pathlib import Path

from harness import runner as x11_runner


def main(argv):
    # The X11 runner discovers the tests of the folder it names.
    x11_runner.E2E_DIR = Path(__file__).resolve().parent.parent
    return x11_runner.main(argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
