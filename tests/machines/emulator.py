"""An emulator run by the tests, and the one limit every machine has: its own progress.

A loaded host makes an emulator slow, not stuck, so the wall clock says nothing about a
hang. A machine is given a number of seconds of the host's processor: its processes'
time on a core, which grows at the machine's own pace whatever else the host runs. A
machine that spins (a DOS prompt polling the keyboard, a retry loop) uses them up and is
cut as soon as on an idle host. A machine that waits for nothing (a guest halted at a
prompt) does not spin: it is cut once it has neither run nor waited for a core for
`idle` seconds, which a machine starved by a busy host always does.

Every process of the run is in a session of its own, and a cut ends them all.
"""
import collections
import os
import signal
import subprocess
import tempfile
import time

# How often the machine's times are read.
POLL_SECONDS = 0.2
# A machine that asked for less of one core than this, over its idle window, waits for
# nothing (a guest halted at a prompt asks for a few interrupts a second, well below it).
IDLE_SHARE = 0.05
# The idle window of the DOS machines: no DOS run of the tests stops asking for a core
# for as long as a second.
IDLE_SECONDS = 10

Ended = collections.namedtuple("Ended", "status output seconds")


def session_pids(session):
    """The processes of `session`."""
    pids = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[3]) == session:  # the fields after the command: state, ppid, pgrp, sid
            pids.append(name)
    return pids


def read_threads(session, seen):
    """Updates `seen` ({thread: (ns on a core, ns waiting for one)}) from /proc."""
    for pid in session_pids(session):
        try:
            threads = os.listdir("/proc/%s/task" % pid)
        except OSError:
            continue
        for tid in threads:
            try:
                with open("/proc/%s/task/%s/schedstat" % (pid, tid)) as f:
                    on_core, waiting = (int(n) for n in f.read().split()[:2])
            except (OSError, ValueError):
                continue
            seen[(pid, tid)] = (on_core, waiting)


class Progress:
    """The processor time of a session's threads, and whether it still asks for it."""

    def __init__(self, session, idle):
        self.session, self.idle = session, idle
        self.seen = {}
        self.window = collections.deque()

    def sample(self):
        """Reads the times; (seconds used, True when idle for the whole window)."""
        read_threads(self.session, self.seen)
        used = sum(on_core for on_core, _ in self.seen.values()) / 1e9
        asked = used + sum(waiting for _, waiting in self.seen.values()) / 1e9
        now = time.monotonic()
        self.window.append((now, asked))
        while len(self.window) > 1 and now - self.window[1][0] >= self.idle:
            self.window.popleft()
        start, asked_then = self.window[0]
        waits = now - start >= self.idle and asked - asked_then < IDLE_SHARE * (now - start)
        return used, waits


def run(command, seconds, idle=IDLE_SECONDS, env=None, output=True):
    """Runs `command` until it ends, it has used `seconds` of the processor, or it has waited
    for nothing for `idle` seconds. Ended(status, standard output and error, seconds used),
    or None when it was cut. Without `output`, both streams are thrown away."""
    with tempfile.TemporaryFile() as captured:
        sink = captured if output else subprocess.DEVNULL
        process = subprocess.Popen(command, stdout=sink, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, env=env, start_new_session=True)
        progress = Progress(process.pid, idle)
        used, cut = 0.0, False
        while process.poll() is None:
            used, waits = progress.sample()
            if used > seconds or waits:
                cut = True
                break
            time.sleep(POLL_SECONDS)
        end_session(process)
        if cut:
            return None
        captured.seek(0)
        return Ended(process.returncode, captured.read().decode(errors="replace"), used)


def end_session(process):
    """Kills what is left of the process's session and reaps the process."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()
