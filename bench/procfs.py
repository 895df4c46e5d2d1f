"""What a process costs, read from /proc while it runs.

CPU time comes in two forms: the whole process from /proc/<pid>/stat (every
thread it ever had and the children it waited for, in clock ticks of 10 ms),
and per thread from /proc/<pid>/task/*/schedstat (nanoseconds). The second is
the one for small figures such as 10 s of idling; it sees only threads that
are alive when it is read, so a thread that ends between two readings takes
its time with it (Usage.lost_threads says how many did).

Context switches (voluntary and not) are the wake-ups: a thread that sleeps
until something happens counts one each time it wakes and sleeps again.
"""

import os
from dataclasses import dataclass, field

TICK = 1.0 / os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """utime + stime of the process and of its waited-for children, in s."""
    with open(f"/proc/{pid}/stat", "rb") as f:
        after_name = f.read().rsplit(b")", 1)[1].split()
    # Fields 14 to 17 of stat(5); after_name starts at field 3.
    return sum(int(value) for value in after_name[11:15]) * TICK


def memory_kib(pid):
    """(VmRSS, VmHWM) in KiB."""
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    return values["VmRSS"], values["VmHWM"]


@dataclass
class Counters:
    """Per-thread CPU nanoseconds, context switches and names at one moment."""

    cpu_ns: dict = field(default_factory=dict)
    switches: dict = field(default_factory=dict)
    names: dict = field(default_factory=dict)


def read_counters(pid):
    counters = Counters()
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return counters
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            switches = 0
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
        except (FileNotFoundError, ProcessLookupError):
            continue  # the thread ended while being read
        counters.cpu_ns[tid] = ns
        counters.switches[tid] = switches
        counters.names[tid] = name
    return counters


@dataclass
class Usage:
    cpu_ms: float
    switches: int
    lost_threads: int  # threads that ended in between: their share is missing
    # Only the threads alive at both readings, by thread name.
    kept_switches: dict = field(default_factory=dict)
    started: list = field(default_factory=list)  # names of threads that started in between
    ended: list = field(default_factory=list)    # names of threads that ended in between

    def kept_total(self):
        return sum(self.kept_switches.values())


def usage_between(before, after):
    """What the threads used from `before` to `after`; a thread that started
    in between counts whole."""
    cpu_ns = sum(ns - before.cpu_ns.get(tid, 0) for tid, ns in after.cpu_ns.items())
    switches = sum(n - before.switches.get(tid, 0) for tid, n in after.switches.items())
    kept = {}
    for tid in set(before.switches) & set(after.switches):
        woke = after.switches[tid] - before.switches[tid]
        if woke:
            name = after.names.get(tid, tid)
            kept[name] = kept.get(name, 0) + woke
    ended = sorted(before.names[tid] for tid in set(before.cpu_ns) - set(after.cpu_ns))
    started = sorted(after.names[tid] for tid in set(after.cpu_ns) - set(before.cpu_ns))
    return Usage(cpu_ns / 1e6, switches, len(ended), kept, started, ended)


def load_average():
    """The 1-minute load average of the machine."""
    return os.getloadavg()[0]
