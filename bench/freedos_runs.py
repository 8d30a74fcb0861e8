#!/usr/bin/env python3
"""A full run of the DOS build on a 10 MB log under FreeDOS in QEMU, against FLOOR, which only
reads the log in 32 KiB blocks and looks for a Ctrl-Z. Each boot is timed from outside, and
each time is taken net of an empty boot: the median of ROUNDS boots of each kind. Timed from
outside, QEMU's speed varies with the host's load; so a second measure counts instructions:
with -icount the guest's clock advances 32 ns for each one it runs, and TICKS reads it around
the runs inside one boot.

Usage: bench/freedos_runs.py DOS-BUILD-FOLDER FDBOOT.IMG [ROUNDS]
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

# The test machines' own modules: FreeDOS and its disks, as the power-cut tests boot them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "machines"))
import fat_disk  # noqa: E402
import freedos  # noqa: E402

RUNS = 4  # runs a boot, so that a run weighs more than the boot's own jitter


def board():
    lines = "".join("LINE %d\r\n" % n for n in range(1, 46)) + "D:\\B\\DOWNLOAD.TXT\r\n"
    log, size, n = [], 0, 0
    while size < 10 << 20:
        n += 1
        log.append("(D),USER %d,08-14-96,21:05,FILE%d.ZIP,Z,0,1150\r\n" % (n, n))
        size += len(log[-1])
    rows = "".join("%DIR% %USER% %DATE% %TIME% %FILE%\r\n" for _ in range(10))
    return {"/B/PCBOARD.DAT": lines.encode(), "/B/KVZ-XFER.CFG": b"10\r\ndownload\r\nupload\r\n",
            "/B/DOWNLOAD.TXT": "".join(log).encode(),
            "/B/KVZ-XFER.PCB": ("@X1F  The last ten transfers\r\n" + rows).encode()}


def main():
    dos_build, diskette = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    work = tempfile.mkdtemp()
    try:
        machine = freedos.Machine(work, diskette, dos_build)
        data = os.path.join(work, "D.IMG")
        fat_disk.make_disk(data, board())
        batches = {
            "empty": [],
            "floor": ["C:\\FLOOR.EXE D:\\B\\DOWNLOAD.TXT"] * RUNS,
            "kvz-xfer": ["set PCBDAT=D:\\B\\PCBOARD.DAT"] + [
                "C:\\KVZ-XFER.EXE D:\\B\\ > NUL"] * RUNS}
        systems = {}
        for name, batch in batches.items():
            systems[name] = os.path.join(work, name + ".IMG")
            shutil.copy(machine.system_disk(batch, ["KVZ-XFER.EXE", "FLOOR.EXE"]), systems[name])
        times = {name: [] for name in batches}
        for _ in range(rounds):
            for name, system in systems.items():
                started = time.monotonic()
                assert machine.boot(system, [data], seconds=600), name
                times[name].append(time.monotonic() - started)
        print({name: ["%.2f" % t for t in spent] for name, spent in times.items()})
        empty = statistics.median(times["empty"])
        floor = (statistics.median(times["floor"]) - empty) / RUNS
        full = (statistics.median(times["kvz-xfer"]) - empty) / RUNS
        print("empty boot %.2f s; 10 MB log: floor %.0f ms, kvz-xfer %.0f ms, ratio %.2f" % (
            empty, floor * 1000, full * 1000, full / floor))
        counted = ["set PCBDAT=D:\\B\\PCBOARD.DAT"]
        for name in ("floor", "kvz-xfer"):
            counted += ["C:\\TICKS.EXE >> C:\\%s.TXT" % name[0]] + batches[name][-RUNS:] + [
                "C:\\TICKS.EXE >> C:\\%s.TXT" % name[0]]
        system = machine.system_disk(counted, ["KVZ-XFER.EXE", "FLOOR.EXE", "TICKS.EXE"])
        assert machine.boot(system, [data], seconds=900, arguments=["-icount", "shift=5"])
        ticks = {}
        for name in ("floor", "kvz-xfer"):
            pair = fat_disk.mtools("mtype", "-i", "%s@@%d" % (system, fat_disk.PARTITION),
                                  "::/%s.TXT" % name[0]).split()
            ticks[name] = (int(pair[1]) - int(pair[0])) * 54.925 / 32e-6 / RUNS / 1e6
        print("instructions a run: floor %.1f M, kvz-xfer %.1f M, ratio %.2f" % (
            ticks["floor"], ticks["kvz-xfer"], ticks["kvz-xfer"] / ticks["floor"]))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
