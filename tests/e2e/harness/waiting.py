"""Polling with a deadline: every wait in the harness goes through here."""

import time

DEFAULT_TIMEOUT = 5.0
POLL_INTERVAL = 0.05


class WaitTimeout(AssertionError):
    """A condition did not come true in time; the message says what was last seen."""


def wait_until(probe, timeout=DEFAULT_TIMEOUT, interval=POLL_INTERVAL, what=None):
    """Call probe() until it returns a true value and return that value.

    An exception raised by probe counts as "not yet" (the object it reads may
    be in the middle of being rebuilt); the last one is reported on timeout.
    """
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
            last_error = None
        except Exception as error:  # noqa: BLE001 - reported below
            last_error = error
        if time.monotonic() >= deadline:
            detail = f": last error {last_error!r}" if last_error else ""
            raise WaitTimeout(f"timed out after {timeout:.1f} s waiting for {what or probe}{detail}")
        time.sleep(interval)


def wait_for_value(read, expected, timeout=DEFAULT_TIMEOUT, interval=POLL_INTERVAL, what=None):
    """Poll read() until it equals expected; raise WaitTimeout showing the last value read."""
    deadline = time.monotonic() + timeout
    last = last_error = None
    while True:
        try:
            last = read()
            last_error = None
            if last == expected:
                return last
        except Exception as error:  # noqa: BLE001 - reported below
            last_error = error
        if time.monotonic() >= deadline:
            seen = f"error {last_error!r}" if last_error else repr(last)
            raise WaitTimeout(
                f"{what or read}: expected {expected!r} within {timeout:.1f} s, last saw {seen}")
        time.sleep(interval)


def watch_values(read, until, timeout=DEFAULT_TIMEOUT, interval=POLL_INTERVAL, what=None):
    """Poll read() until it returns `until`; return every value seen on the
    way, each run of equal values once (the states a user saw, in order)."""
    deadline = time.monotonic() + timeout
    seen = []
    while True:
        value = read()
        if not seen or seen[-1] != value:
            seen.append(value)
        if value == until:
            return seen
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"{what or read}: no {until!r} within {timeout:.1f} s; saw {seen}")
        time.sleep(interval)
