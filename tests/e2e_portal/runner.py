"""Runs the portal end-to-end tests with the X11 harness's tally (run.sh
reports it).

    python3 runner.py [test names ...]

Without names, every tests/e2e_portal/test_*.py is run.
"""

import sys
import unittest
from pathlib import Path

from harness.runner import TallyResult

HERE = Path(__file__).resolve().parent


def main(argv):
    loader = unittest.TestLoader()
    if argv:
        suite = loader.loadTestsFromNames(argv)
    else:
        suite = loader.discover(str(HERE), pattern="test_*.py", top_level_dir=str(HERE))
    runner = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=TallyResult)
    result = runner.run(suite)
    result._write()
    tally = result.tally
    return 0 if tally["failed"] == 0 and tally["passed"] + tally["skipped"] > 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
