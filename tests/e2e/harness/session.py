"""A desktop's session manager, for asking the program to save itself as at logout.

The manager is our helper program session_manager (tests/e2e/session_manager),
built with the tests into <build>/tests/e2e/session_manager/session_manager.
It talks XSMP to its clients; a Qt program becomes one when it starts with
SESSION_MANAGER set to the manager's `address` (see `env()`). The helper is
driven by lines on its stdin and answers with lines on its stdout:

    save <any|errors|none> <0|1> [both|local|global]   -> save-sent
    die                                                -> die-sent
    cancel                                             -> cancel-sent
    quit                                               (it exits)

and reports its clients as they speak: "registered <id>", "interact-request"
(granted at once, one client at a time), "interact-done cancel=<0|1>",
"phase2-request" (granted at once), "save-done success=<0|1>",
"save-complete-sent" (after a save with shutdown 0, once all are done),
"save-request", "properties <names>", "closed". A bad command gets
"error <what>".

Stop the clients before the manager: libICE's default handler of a lost
connection ends a client with exit(1), so a program still connected when the
manager goes dies of it. A test's program list is stopped last in, first
out, so the manager, started before the program, is stopped after it.
"""

import queue
import subprocess
import threading
from pathlib import Path

from .dragdrop import build_dir
from .program import end_process
from .waiting import DEFAULT_TIMEOUT, WaitTimeout, wait_until

START_TIMEOUT = 10.0

# What wait_for's probe returns when the manager has ended: true, so the wait stops.
_ENDED = object()


def session_manager_binary():
    path = build_dir() / "tests" / "e2e" / "session_manager" / "session_manager"
    if not path.is_file():
        raise AssertionError(
            f"the session manager {path} is missing: build it with "
            f"`cmake --build {build_dir()} --target session_manager`")
    return path


class SessionManager:
    """One run of session_manager. Its stdout and stderr are kept in
    session_manager.log in `workdir`."""

    def __init__(self, workdir):
        self.workdir = Path(workdir)
        self.log_path = self.workdir / "session_manager.log"
        self.proc = None
        self.address = None
        self.app = None  # nothing of it is read through accessibility
        self._lines = []  # every line printed so far, in order
        self._incoming = queue.Queue()
        self._next = 0  # where the next wait_for starts reading
        self._ended = threading.Event()
        self._reader = None
        self._log = None

    def start(self, timeout=START_TIMEOUT):
        self._log = open(self.log_path, "ab", buffering=0)
        self.proc = subprocess.Popen([str(session_manager_binary())], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self._log, cwd=self.workdir)
        self._reader = threading.Thread(target=self._read, name=f"reader of {self}",
                                        daemon=True)
        self._reader.start()
        line = self.wait_for("listening ", timeout)
        self.address = line.split(" ", 1)[1]
        return self

    def _read(self):
        # Lines are logged as they come, so the log holds them even when a
        # test fails before reading them.
        for raw in self.proc.stdout:
            self._log.write(raw)
            self._incoming.put(raw.decode(errors="replace").rstrip("\n"))
        self._ended.set()

    def env(self):
        """What a client's environment needs to find this manager."""
        return {"SESSION_MANAGER": self.address}

    def send(self, command):
        """Send one command line; its answer is read with wait_for."""
        self.proc.stdin.write(command.encode() + b"\n")
        self.proc.stdin.flush()

    def lines(self):
        """Every line the manager printed so far."""
        while True:
            try:
                self._lines.append(self._incoming.get_nowait())
            except queue.Empty:
                return list(self._lines)

    def wait_for(self, prefix, timeout=DEFAULT_TIMEOUT):
        """The first line starting with `prefix` after the line the previous
        wait_for returned: waits read on through the output, so a line that
        came before the last one found is not found again, and events are
        awaited in the order they are expected."""

        def probe():
            ended = self._ended.is_set()  # before reading, so no last line is missed
            lines = self.lines()
            for index in range(self._next, len(lines)):
                if lines[index].startswith(prefix):
                    self._next = index + 1
                    return lines[index]
            return _ENDED if ended else None

        try:
            found = wait_until(probe, timeout, what=f"a line {prefix!r} from {self}")
        except WaitTimeout as error:
            raise WaitTimeout(f"{error}; it printed after the last line found: "
                              f"{self.lines()[self._next:]}") from None
        if found is _ENDED:
            raise AssertionError(f"{self} ended (status {self.proc.poll()}) without a line "
                                 f"{prefix!r}; its output:\n{self.output()}")
        return found

    def output(self):
        try:
            return self.log_path.read_text(errors="replace")
        except OSError:
            return ""

    @property
    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def close(self, timeout=5.0):
        """Tell the manager to quit, or end it if it will not; its exit status."""
        if self.running:
            try:
                self.send("quit")
                self.proc.wait(timeout)
            except (OSError, subprocess.TimeoutExpired):
                pass
        status = end_process(self.proc, timeout)
        if self._reader is not None:
            self._reader.join(timeout)
        if self.proc is not None:
            self.proc.stdin.close()
            self.proc.stdout.close()
        if self._log is not None:
            self._log.close()
            self._log = None
        return status

    stop = close  # the name the test's program list stops things by

    def __enter__(self):
        return self.start() if self.proc is None else self

    def __exit__(self, *exc):
        self.close()

    def __str__(self):
        pid = self.proc.pid if self.proc else None
        return f"session_manager (pid {pid})"

