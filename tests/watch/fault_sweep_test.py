#!/usr/bin/env python3
"""The watcher under strace's fault injection: each of its own system calls fails once, at
its first and at its second call, with an error the host really gives. Every fault must end
either in a rebuilt list (an entry appended after the start reaches the list) or in a clear
message and a non-zero exit: never in a watcher that runs on with a stale list. The watcher
keeps a web page and a feed too: where the list was rebuilt, each must be whole, with nothing
of ours left beside them, and show the entry, or the watcher must say that it cannot be
written (or, for the feed, made).

Usage: fault_sweep_test.py KVZ-XFER-WATCH
"""
import concurrent.futures
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "machines"))
from board import board_file_naming, log_line  # noqa: E402

WATCHER = os.path.abspath(sys.argv[1])
# The watcher's own calls (not the C library's start-up) and an error each really gives.
FAULTS = {
    "inotify_init1": "EMFILE",
    "inotify_add_watch": "ENOSPC",
    "clone3": "EAGAIN",
    "pipe2": "EMFILE",
    "poll": "ENOMEM",
    "read": "EIO",
    "pread64": "EIO",
    "openat": "EACCES",
    "newfstatat": "EIO",
    "readlink": "EACCES",
    "close": "EIO",
    "wait4": "ECHILD",
    "write": "EIO",
    "rt_sigaction": "EINVAL",
    "ioctl": "EIO",
    "lseek": "EIO",
    "getdents64": "EIO",
    "statfs": "EIO",
    "fdatasync": "EIO",
    "fsync": "EIO",
    "linkat": "ENOSPC",
    "rename": "EACCES",
}
SETTLE_S = 0.6
LIMIT_S = 5.0


def write(path, text):
    with open(path, "w", newline="") as f:
        f.write(text)


def make_board(folder):
    with open(os.path.join(folder, "PCBOARD.DAT"), "wb") as f:
        f.write(board_file_naming(os.path.join(folder, "DOWNLOAD.TXT")))
    write(os.path.join(folder, "DOWNLOAD.TXT"),
          log_line("D", "FIRST", "A.ZIP", "12-23-26", "21:00", "1").decode())
    write(os.path.join(folder, "KVZ-XFER.CFG"), "2\r\nD\r\nU\r\n")
    write(os.path.join(folder, "kvz-xfer.pcb"), "%USER%\r\n%USER%\r\n")


def list_has(folder, text, name="xfers.pcb"):
    try:
        with open(os.path.join(folder, name), newline="") as f:
            return text in f.read()
    except OSError:
        return False


# The page and the feed: each file's name, its first and last bytes when whole.
WEB_FILES = (("page", "transfers.html", b"<!DOCTYPE html>\n", b"</html>\n"),
             ("feed", "transfers.xml", b"<?xml version=", b"</feed>\n"))


def web_fault(site, message):
    """What is wrong with the page or the feed after a rebuilt list, or None."""
    left = [name for name in os.listdir(site) if name not in ("transfers.html", "transfers.xml")]
    if left:
        return "left beside the page and the feed: %s" % sorted(left)
    for what, name, head, tail in WEB_FILES:
        try:
            with open(os.path.join(site, name), "rb") as f:
                data = f.read()
        except OSError:
            data = None
        if data is not None and not (data.startswith(head) and data.endswith(tail)):
            return "the %s is torn" % what
        said = "the %s %s cannot be " % (what, os.path.join(site, name))
        if (data is None or b"APPENDED" not in data) and said not in message:
            return "the %s went stale without a word" % what
    return None


def tracee_of(strace):
    """The watcher strace started: the child of strace that runs it (strace forks probes of
    its own at its start too)."""
    for _ in range(200):
        try:
            with open("/proc/%d/task/%d/children" % (strace.pid, strace.pid)) as f:
                children = [int(pid) for pid in f.read().split()]
            for child in children:
                with open("/proc/%d/cmdline" % child, "rb") as f:
                    if f.read().split(b"\0")[0] == WATCHER.encode():
                        return child
        except OSError:
            pass
        time.sleep(0.01)
    return None


def sweep_one(call, error, when):
    folder = tempfile.mkdtemp(prefix="kvz-sweep-")
    site = os.path.join(folder, "site")
    try:
        make_board(folder)
        os.mkdir(site)
        env = dict(os.environ, PCBDAT=os.path.join(folder, "PCBOARD.DAT"), KVZ_WATCH_QUIET_MS="50",
                   NO_COLOR="1")
        strace = subprocess.Popen(
            ["strace", "-qq", "-o", "/dev/null",
             "-e", "inject=%s:error=%s:when=%d" % (call, error, when), WATCHER,
             "--page", os.path.join(site, "transfers.html"),
             "--feed", os.path.join(site, "transfers.xml"), folder + "/"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        watcher = tracee_of(strace)
        time.sleep(SETTLE_S)
        with open(os.path.join(folder, "DOWNLOAD.TXT"), "a", newline="") as log:
            log.write(log_line("U", "APPENDED", "B.ZIP", "12-23-26", "21:05", "1").decode())
        deadline = time.time() + LIMIT_S
        while time.time() < deadline and strace.poll() is None and not list_has(folder, "APPENDED"):
            time.sleep(0.05)
        rebuilt = list_has(folder, "APPENDED")
        # The page and the feed follow their build; a build the watcher tries again writes
        # them later.
        deadline = time.time() + 2
        while rebuilt and time.time() < deadline and strace.poll() is None and not (
                list_has(site, "APPENDED", "transfers.html") and
                list_has(site, "APPENDED", "transfers.xml")):
            time.sleep(0.05)
        # The build after: whatever the fault left of the feed's read of the log, the feed is
        # the one a full read makes.
        second = None
        if rebuilt and strace.poll() is None:
            with open(os.path.join(folder, "DOWNLOAD.TXT"), "ab") as log:
                log.write(log_line("U", "SECOND", "C.ZIP", "12-23-26", "21:06", "1"))
            deadline = time.time() + 2
            while time.time() < deadline and not list_has(site, "SECOND", "transfers.xml"):
                time.sleep(0.05)
            full = subprocess.run([WATCHER, "--print-feed", folder + "/"], env=env,
                                  capture_output=True).stdout
            with open(os.path.join(site, "transfers.xml"), "rb") as f:
                second = f.read() == full
        if strace.poll() is None and watcher is not None:
            try:
                os.kill(watcher, signal.SIGTERM)
            except ProcessLookupError:
                pass  # it ended meanwhile
        try:
            _, err = strace.communicate(timeout=15)
        except subprocess.TimeoutExpired:
            for pid in (watcher, strace.pid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except (ProcessLookupError, TypeError):
                    pass
            strace.wait()
            return "%s:%s:when=%d: the watcher did not stop" % (call, error, when)
        message = err.decode(errors="replace").strip()
        if rebuilt and strace.returncode != 0:
            return "%s:%s:when=%d: rebuilt, but exit %d" % (call, error, when, strace.returncode)
        if second is False and "the feed %s cannot be" % os.path.join(site, "transfers.xml") \
                not in message:
            return "%s:%s:when=%d: the next feed is not a full read's" % (call, error, when)
        if rebuilt:
            fault = web_fault(site, message)
            return fault and "%s:%s:when=%d: %s: %s" % (call, error, when, fault, message[-300:])
        if strace.returncode != 0 and message:
            return None
        return "%s:%s:when=%d: the list went stale (exit %d): %s" % (
            call, error, when, strace.returncode, message[-300:])
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if shutil.which("strace") is None:
        print("strace is missing: apt-get install strace")
        return 1
    cases = [(call, error, when) for call, error in FAULTS.items() for when in (1, 2)]
    # Each read of the feed's, part way through a build's read of the log and its check.
    cases += [("pread64", "EIO", when) for when in range(3, 13)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        outcomes = list(pool.map(lambda case: sweep_one(*case), cases))
    failures = [outcome for outcome in outcomes if outcome is not None]
    for failure in failures:
        print("FAIL " + failure)
    print("%d passed, %d failed" % (len(cases) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
