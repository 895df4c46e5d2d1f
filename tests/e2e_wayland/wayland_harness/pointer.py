"""The mouse on Wayland: our helper virtual_pointer (tests/e2e_wayland/virtual_pointer),
built into <build>/tests/e2e_wayland/virtual_pointer/virtual_pointer.

One helper process is one pointer device on sway's seat, there once the
helper says "ready". It takes a command a line and answers "ok" once sway has
taken it, so each step of a drag is in the compositor before the next is sent.
"""

import os
import select
import subprocess
import time
from pathlib import Path

from harness.dragdrop import build_dir
from harness.program import end_process

ANSWER_TIMEOUT = 10.0


def binary():
    path = build_dir() / "tests" / "e2e_wayland" / "virtual_pointer" / "virtual_pointer"
    if not path.is_file():
        raise AssertionError(
            f"the virtual pointer {path} is missing: build it with "
            f"`cmake --build {build_dir()} --target virtual_pointer`")
    return path


class VirtualPointer:
    def __init__(self, log_path):
        self.log_path = Path(log_path)
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([str(binary())], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self._log)
        self._pending = b""
        try:
            self._expect("ready", "starting")
        except AssertionError:
            self.close()
            raise

    def _expect(self, word, doing):
        """Wait for the helper's next line, which must be `word`."""
        deadline = time.monotonic() + ANSWER_TIMEOUT
        while b"\n" not in self._pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                raise AssertionError(f"the virtual pointer did not answer within "
                                     f"{ANSWER_TIMEOUT} s {doing}")
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                raise AssertionError(f"the virtual pointer ended {doing}: "
                                     f"{self.log_path.read_text(errors='replace')}")
            self._pending += chunk
        answer, self._pending = self._pending.split(b"\n", 1)
        if answer != word.encode():
            raise AssertionError(f"virtual pointer, {doing}: {answer.decode(errors='replace')}")

    def _send(self, command):
        """Send one command and wait for sway to have taken it."""
        if self.proc.poll() is not None:
            raise AssertionError(f"the virtual pointer exited ({self.proc.returncode}): "
                                 f"{self.log_path.read_text(errors='replace')}")
        self.proc.stdin.write(command.encode() + b"\n")
        self.proc.stdin.flush()
        self._expect("ok", f"to {command!r}")

    def move(self, x, y):
        self._send(f"move {x} {y}")

    def click(self, x, y, button="left"):
        self.move(x, y)
        self._send(f"click {button}")

    def drag(self, start, points, pause=0.2):
        """Press the left button at `start`, move through `points` with a pause
        after each move (a drop target needs to see the pointer arrive and
        settle: one jump straight to the end is not taken as a drop), release."""
        self.move(*start)
        self._send("press left")
        try:
            for x, y in points:
                time.sleep(pause)
                self.move(x, y)
            time.sleep(pause)
        finally:
            self._send("release left")

    def close(self):
        if self.proc.stdin and not self.proc.stdin.closed:
            try:
                self.proc.stdin.close()  # it removes its device and ends
            except OSError:
                pass
        try:
            self.proc.wait(2.0)
        except subprocess.TimeoutExpired:
            pass
        end_process(self.proc, 5.0)
        self.proc.stdout.close()
        self._log.close()
