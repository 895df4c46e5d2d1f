"""Runs the end-to-end tests with unittest and keeps a tally that run.sh reports.

    python3 -m harness.runner [--folder FOLDER] [test names ...]

Without names, every test_*.py of FOLDER is run: tests/e2e's by default, the
other layers' (tests/e2e_wayland, tests/e2e_portal) named by their run.sh
through tests/e2e/frame.sh. The tally (one line
"passed failed skipped") is rewritten after each test into $E2E_RESULT_FILE,
so a run that is cut short still tells how far it got.
"""

import os
import sys
import unittest
from pathlib import Path

E2E_DIR = Path(__file__).resolve().parent.parent


class TallyResult(unittest.TextTestResult):
    """Counts tests, not reports: a test with any failing part counts once as failed."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.tally = {"passed": 0, "failed": 0, "skipped": 0}
        self._current = None
        self._bad = False
        self._skipped = False

    def startTest(self, test):
        self._current, self._bad, self._skipped = test, False, False
        super().startTest(test)

    def _mark_bad(self, test):
        if test is self._current:
            self._bad = True
        else:  # a class or module fixture failed outside any test
            self.tally["failed"] += 1
            self._write()

    def addFailure(self, test, err):
        self._mark_bad(test)
        super().addFailure(test, err)

    def addError(self, test, err):
        self._mark_bad(test)
        super().addError(test, err)

    def addSubTest(self, test, subtest, err):
        if err is not None:
            self._bad = True
        super().addSubTest(test, subtest, err)

    def addUnexpectedSuccess(self, test):
        self._bad = True
        super().addUnexpectedSuccess(test)

    def addSkip(self, test, reason):
        self._skipped = True
        super().addSkip(test, reason)

    def stopTest(self, test):
        super().stopTest(test)
        if self._bad:
            self.tally["failed"] += 1
        elif self._skipped:
            self.tally["skipped"] += 1
        else:
            self.tally["passed"] += 1
        self._current = None
        self._write()

    def _write(self):
        path = os.environ.get("E2E_RESULT_FILE")
        if path:
            tmp = path + ".tmp"
            with open(tmp, "w") as out:
                out.write(f"{self.tally['passed']} {self.tally['failed']} {self.tally['skipped']}\n")
            os.replace(tmp, path)


def main(argv):
    folder = E2E_DIR
    if len(argv) >= 2 and argv[0] == "--folder":
        folder, argv = Path(argv[1]).resolve(), argv[2:]
    loader = unittest.TestLoader()
    if argv:
        suite = loader.loadTestsFromNames(argv)
    else:
        suite = loader.discover(str(folder), pattern="test_*.py", top_level_dir=str(folder))
    runner = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=TallyResult)
    result = runner.run(suite)
    result._write()
    tally = result.tally
    return 0 if tally["failed"] == 0 and tally["passed"] + tally["skipped"] > 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
